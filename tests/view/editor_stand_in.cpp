// Until the tree has its real editor, the window tests run over this small
// one: seven columns, each a control that a vertical drag or the wheel edits
// as one gesture and whose bar shows its value. Only what the window and
// LumpetView pass through is here; the real editor's own tests cover it.
#include <algorithm>

#include "view/editor.h"

// Holds what the editor's calls share. Pointer events and host values change `values` and set
// `dirty`, and the next render() turns them into pixels and clears the flag. `dragging` is the
// column of the open gesture, or -1 when there is none.
struct Editor::State {
    ViewHost& host;
    double scale;
    Size size;
    float values[kNumParameters];
    int dragging = -1;
    int lastY = 0;
    bool dirty = true;
    PixelBuffer buffer;

    State(ViewHost& h, double s) : host(h) { setScale(s); for (const ParameterInfo& p : kParameterTable) values[p.index] = p.defaultValue; }

    void setScale(double s)
    {
        scale = s;
        size = Editor::sizeAt(s);
        buffer.width = size.width;
        buffer.height = size.height;
        buffer.pixels.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
        dirty = true;
    }

    // Gives -1 outside the view. Without the lower bound, x = -1 would truncate to column 0. At
    // width 640 with seven columns, x = 639 gives 4473 / 640 = 6.
    int column(int x) const { return x >= 0 && x < size.width ? x * kNumParameters / size.width : -1; }

    // The host receives the clamped value, and callers have already begun the edit.
    void set(int index, float value)
    {
        values[index] = std::clamp(value, 0.0f, 1.0f);
        host.performEdit(static_cast<ParameterIndex>(index), values[index]);
        dirty = true;
    }
};

Editor::Editor(ViewHost& host, double scale) : state(new State(host, scale)) {}

Editor::~Editor()
{
    // Closes a gesture still open at destruction, so the host's begin gets its end.
    if (state->dragging >= 0) {
        state->host.endEdit(static_cast<ParameterIndex>(state->dragging));
    }
}

Size Editor::sizeAt(double scale)
{
    return Size{static_cast<int>(kBaseWidth * scale + 0.5), static_cast<int>(kBaseHeight * scale + 0.5)};
}

Size Editor::size() const { return state->size; }

void Editor::setScale(double scale) { state->setScale(scale); }

void Editor::hostValue(ParameterIndex index, float value)
{
    // The control under the user's hand ignores the host until release, so an echoed older value
    // can't pull it back.
    if (isParameterIndex(index) && index != state->dragging) {
        state->values[index] = clampedParameterValue(value);
        state->dirty = true;
    }
}

void Editor::meter(const MeterPoint&) {}

void Editor::pointer(const PointerEvent& e)
{
    State& s = *state;
    // Dividing by the scale keeps a drag's effect the same at any size: 40 pixels at scale 1 and
    // 80 at scale 2 both give 0.2.
    const double perPixel = (e.fine ? 0.0005 : 0.005) / s.scale;
    switch (e.kind) {
    case PointerKind::press:
        s.dragging = s.column(e.x);
        s.lastY = e.y;
        if (s.dragging >= 0) {
            s.host.beginEdit(static_cast<ParameterIndex>(s.dragging));
        }
        break;
    case PointerKind::move:
        if (s.dragging >= 0 && e.y != s.lastY) {
            // Each move adds to the clamped value, so after overshooting an end, reversing takes
            // effect at once.
            s.set(s.dragging, static_cast<float>(s.values[s.dragging] + (s.lastY - e.y) * perPixel));
            s.lastY = e.y;
        }
        break;
    case PointerKind::release:
        if (s.dragging >= 0) {
            s.host.endEdit(static_cast<ParameterIndex>(s.dragging));
            s.dragging = -1;
        }
        break;
    case PointerKind::wheel:
        // Ignored during a drag, since its own begin and end would fall inside the open gesture.
        if (const int c = s.column(e.x); c >= 0 && s.dragging < 0) {
            s.host.beginEdit(static_cast<ParameterIndex>(c));
            s.set(c, static_cast<float>(s.values[c] + e.wheelSteps * (e.fine ? 0.001 : 0.01)));
            s.host.endEdit(static_cast<ParameterIndex>(c));
        }
        break;
    case PointerKind::leave:
        break;
    }
}

Rect Editor::render()
{
    State& s = *state;
    if (!s.dirty) {
        return Rect{};
    }
    s.dirty = false;
    for (int y = 0; y < s.size.height; ++y) {
        for (int x = 0; x < s.size.width; ++x) {
            const int c = s.column(x);
            // The height minus y runs from the full height at the top row to 1 at the bottom, so 0
            // fills nothing and 1 fills the column.
            const bool filled = (s.size.height - y) <= s.values[c] * static_cast<float>(s.size.height);
            s.buffer.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.size.width) + static_cast<size_t>(x)] =
                filled ? 0x00c08020u + static_cast<std::uint32_t>(c) * 0x10u : 0x00202028u;
        }
    }
    return Rect{0, 0, s.size.width, s.size.height};
}

void Editor::invalidateAll() { state->dirty = true; }

// A later setScale() refills this same buffer with zeros, so pointers into its pixels must not be
// kept across it.
const PixelBuffer& Editor::pixels() const { return state->buffer; }
