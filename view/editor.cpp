/*
 * Runs the view: pointer events, host values and meter points change one State, and render turns
 * what changed into pixels. Most changes widen the dirty rectangle at once; a changed response
 * curve is found at render by comparing it with the one last drawn. Render copies the dirty part
 * of a prepared background and draws the moving parts over it. User changes reach the host inside
 * a beginEdit and endEdit pair, and at most one such gesture is open at a time, either a press or
 * a burst of wheel steps.
 */
#include "view/editor.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "engine/coefficients.h"
#include "engine/response.h"
#include "view/canvas.h"
#include "view/drag.h"
#include "view/knob.h"
#include "view/layout.h"
#include "view/palette.h"
#include "view/parameter_value.h"
#include "view/response_view.h"
#include "view/trace.h"

namespace {

constexpr float kRestingRate = 44100.0f;     // until the engine reports its own
// A double click: two presses on one control within this time and this
// distance (pixels at 100 %), the first of them a click, not a drag.
constexpr std::uint32_t kDoubleClickMs = 400;
constexpr double kClickSlop = 4.0;
// In normalised units for one wheel step: a hundred coarse steps add up to the whole range.
constexpr double kWheelStep = 0.01, kFineWheelStep = 0.001;

// In reset the control stays captured until release, but moves no longer change its value.
enum class Press { none, drag, reset };

// The value clipped to low..high; a NaN, being neither, gives `otherwise`.
float within(float value, float low, float high, float otherwise)
{
    return value >= low ? (value <= high ? value : high) : value < low ? low : otherwise;
}

// A point as the view takes it: each value within the range the engine keeps
// it in (a NaN at its resting end), a rate only when it is one, at most the
// frames a point stands for, so that no drawing meets a number it cannot
// place. The engine's own points pass unchanged; an LV2 host's ports may
// carry anything.
MeterPoint sanePoint(MeterPoint p)
{
    for (int c = 0; c < 2; ++c) {
        p.envelope[c] = within(p.envelope[c], 0.0f, FLT_MAX, 0.0f);
        p.cutoff[c] = within(p.cutoff[c], 0.0f, static_cast<float>(kMaxCutoff), 0.0f);
        p.damping[c] = within(p.damping[c], static_cast<float>(kMinDamping), 1.0f, 1.0f);
    }
    // A NaN fails both comparisons and becomes 0 too; meter() then keeps the rate it already has.
    p.sampleRate = p.sampleRate > 0.0f && p.sampleRate <= 1e7f ? p.sampleRate : 0.0f;  // 0: not known
    p.frames = p.frames < static_cast<std::uint32_t>(kMeterFrames) ? p.frames : kMeterFrames;
    return p;
}

}  // namespace

// Everything behind Editor. The host is held by reference and is still called from Editor's
// destructor, so it must outlive the editor.
struct Editor::State {
    ViewHost& host;
    Layout layout;
    ParameterValue values[kNumParameters];

    // The pointer: the control holding a press, what the press does, whether
    // its gesture has begun; the open wheel burst; the last press, for a double click.
    int captured = -1;
    Press press = Press::none;
    bool dragBegun = false;
    VerticalDrag drag;
    int wheelControl = -1;
    int lastPressControl = -1;  // -1 also once the last press moved away: a drag
    int lastPressX = 0, lastPressY = 0;
    std::uint32_t lastPressMs = 0;

    TraceHistory trace;
    bool pointSinceEdit = false;  // a meter point newer than the last parameter change
    MeterPoint latest{};
    float sampleRate = kRestingRate;

    ResponseView response;
    // The response last drawn; render compares the current one with it to decide whether the panel
    // needs drawing.
    ResponseState drawnResponse{};
    bool responseDrawn = false;

    // The finished view, and the layer of parts that stay the same between frames; relayout gives
    // both the same size.
    PixelBuffer pixels, background;
    // The sample rate the background was made for. 0 forces a new one, since sampleRate is always
    // above 0.
    float backgroundRate = 0.0f;
    Rect dirty;
    std::vector<std::uint8_t> scratch;
    std::vector<Point> points;

    State(ViewHost& h, double scale) : host(h)
    {
        for (int i = 0; i < kNumParameters; ++i) {
            values[i] = ParameterValue(static_cast<ParameterIndex>(i));
        }
        relayout(scale);
    }

    // Leaves values and any open gesture alone, so a drag goes on across a change of scale. The
    // background's pixel vector keeps its old size until makeBackground refills it, which the zero
    // rate brings about before render copies from it.
    void relayout(double scale)
    {
        layout = layoutAt(scale);
        pixels.width = background.width = layout.size.width;
        pixels.height = background.height = layout.size.height;
        pixels.pixels.assign(static_cast<std::size_t>(layout.size.width) * layout.size.height, 0);
        backgroundRate = 0.0f;  // made again at the next render
        dirty = Rect{0, 0, layout.size.width, layout.size.height};
    }

    ParameterValues parameterValues() const
    {
        ParameterValues v{};
        for (const ParameterInfo& info : kParameterTable) {
            // Each table row carries a pointer to the struct member it fills, which ties index and
            // field together in the table alone.
            v.*info.field = values[info.index].value();
        }
        return v;
    }

    ResponseState responseNow() const
    {
        const ParameterValues v = parameterValues();
        ResponseState r{};
        r.gain = outputGainOf(v);
        r.sampleRate = sampleRate;
        // The engine's last point gives each channel its own filter, but it predates a newer edit;
        // until the next point, both channels show the resting filter worked out from the knobs.
        // The gain comes from the knobs either way.
        if (pointSinceEdit) {
            r.left = FilterCoefficients{latest.cutoff[0], latest.damping[0]};
            r.right = FilterCoefficients{latest.cutoff[1], latest.damping[1]};
        } else {
            r.left = r.right = restingCoefficients(v, sampleRate);
        }
        return r;
    }

    void markKnob(int index) { dirty = dirty.united(layout.knobs[index].cell); }

    // A value from the user: shown, and reported when it changed.
    void userValue(int index, float value)
    {
        if (values[index].set(value)) {
            valueChanged(index);
            // Sends the value as stored, not the argument. Callers open the gesture before a
            // change gets here.
            host.performEdit(static_cast<ParameterIndex>(index), values[index].value());
        }
    }

    void valueChanged(int index)
    {
        markKnob(index);
        pointSinceEdit = false;  // the curve follows the knobs until the engine reports again
    }

    // A wheel has no release, so the burst ends when something else happens: a press, a move or
    // wheel step off the control, the pointer leaving, or the editor's end. Does nothing when no
    // burst is open.
    void endWheel()
    {
        if (wheelControl >= 0) {
            host.endEdit(static_cast<ParameterIndex>(wheelControl));
            markKnob(wheelControl);
            wheelControl = -1;
        }
    }

    // While this holds, hostValue refuses values for the control, so automation cannot pull it
    // from under the user's hand.
    bool adjusting(int index) const
    {
        return (captured == index && press != Press::none) || wheelControl == index;
    }

    void pressed(const PointerEvent& e)
    {
        // Comes first so that the wheel's gesture is closed before the press can open one.
        endWheel();
        const int hit = controlAt(layout, e.x, e.y);
        // The unsigned subtraction survives a wrap of the time stamp: a press at 0xFFFFFF38 and
        // one at 100 are 300 ms apart.
        const bool twice = hit >= 0 && hit == lastPressControl && e.timeMs - lastPressMs <= kDoubleClickMs &&
                           nearLastPress(e);
        captured = hit;
        if (hit < 0) {
            press = Press::none;
            lastPressControl = -1;
            return;
        }
        const ParameterIndex index = static_cast<ParameterIndex>(hit);
        if (twice) {
            // A reset is a gesture of its own; the rest of this press does nothing.
            press = Press::reset;
            // Forgets the press, so a third quick one starts a drag and not another reset.
            lastPressControl = -1;
            host.beginEdit(index);
            userValue(hit, values[hit].defaultValue());
            host.endEdit(index);
            return;
        }
        press = Press::drag;
        // The host hears nothing yet: beginEdit waits for the first move that changes the value,
        // so a plain click leaves no empty gesture.
        dragBegun = false;
        drag.press(e.y, values[hit].value());
        lastPressControl = hit;
        lastPressX = e.x;
        lastPressY = e.y;
        lastPressMs = e.timeMs;
        markKnob(hit);
    }

    bool nearLastPress(const PointerEvent& e) const
    {
        // Measured on each axis separately and scaled with the view: 4 pixels at 100 %, 8 at 200
        // %.
        const double slop = kClickSlop * layout.scale;
        return std::abs(e.x - lastPressX) <= slop && std::abs(e.y - lastPressY) <= slop;
    }

    void moved(const PointerEvent& e)
    {
        if (captured >= 0 && press == Press::drag) {
            if (!nearLastPress(e)) {
                lastPressControl = -1;  // a drag, whose end starts no double click
            }
            // Needed on each move, since the drag counts from the previous y. Going up 20 pixels
            // at 100 % adds 0.1, or 0.01 with Shift; at 200 % the same 20 pixels add 0.05.
            const float value = drag.move(e.y, e.fine, layout.scale);
            if (value != values[captured].value() && !dragBegun) {
                host.beginEdit(static_cast<ParameterIndex>(captured));
                dragBegun = true;
            }
            userValue(captured, value);
        } else if (wheelControl >= 0 && controlAt(layout, e.x, e.y) != wheelControl) {
            endWheel();
        }
    }

    // Also called by the destructor, and harmless with nothing captured. A reset has already ended
    // its own gesture, so endEdit is sent just for a drag that began one.
    void released()
    {
        if (captured >= 0) {
            if (press == Press::drag && dragBegun) {
                host.endEdit(static_cast<ParameterIndex>(captured));
            }
            markKnob(captured);
        }
        captured = -1;
        press = Press::none;
        dragBegun = false;
    }

    void wheel(const PointerEvent& e)
    {
        if (captured >= 0) {
            return;  // a press holds the pointer
        }
        const int hit = controlAt(layout, e.x, e.y);
        if (hit != wheelControl) {
            endWheel();
        }
        if (hit < 0 || e.wheelSteps == 0) {
            return;
        }
        // Steps that follow on the same control join this gesture, so the host sees one edit for
        // the burst.
        if (wheelControl < 0) {
            wheelControl = hit;
            host.beginEdit(static_cast<ParameterIndex>(hit));
        }
        const double step = e.fine ? kFineWheelStep : kWheelStep;
        // Three steps up from 0.5 ask for 0.53, or 0.503 with Shift; steps down are negative.
        userValue(hit, static_cast<float>(values[hit].value() + e.wheelSteps * step));
    }

    void makeBackground()
    {
        background.pixels.assign(pixels.pixels.size(), palette::background);
        Canvas canvas(background, Rect{0, 0, background.width, background.height}, scratch);
        const double s = layout.scale;
        canvas.text(fontFor(FontRole::title, s), layout.titleX, layout.titleBaseline, "LUMPET", palette::text);
        canvas.text(fontFor(FontRole::label, s),
                    layout.titleX + textWidth(fontFor(FontRole::title, s), "LUMPET") + static_cast<int>(10 * s),
                    layout.titleBaseline, "envelope filter", palette::dimText);
        drawTraceStatic(canvas, layout);
        // The rate goes into this static drawing, which is why a new rate makes the whole
        // background anew.
        response.drawStatic(canvas, layout, sampleRate);
        for (int i = 0; i < kNumParameters; ++i) {
            drawKnobStatic(canvas, layout.knobs[i], kParameterTable[i].name, s);
        }
        backgroundRate = sampleRate;
    }

    Rect render()
    {
        // Must precede the work on dirty below, because a new background makes the whole view
        // dirty.
        if (backgroundRate != sampleRate) {
            makeBackground();
            dirty = Rect{0, 0, layout.size.width, layout.size.height};
        }
        const ResponseState now = responseNow();
        // meter() does not mark this panel; this comparison catches its new points as well as
        // edits.
        if (!responseDrawn || !(now == drawnResponse)) {
            dirty = dirty.united(layout.response);
        }
        const Rect area = intersection(dirty, Rect{0, 0, pixels.width, pixels.height});
        dirty = Rect{};
        if (area.empty()) {
            return Rect{};
        }
        // Clipped to area, so a part that is partly inside can be drawn as a whole without
        // touching pixels outside.
        Canvas canvas(pixels, area, scratch);
        // This wipes the old moving parts in area, so each one that reaches into it has to be
        // drawn again below, changed or not.
        canvas.copyFrom(background, area);
        if (!intersection(area, layout.trace).empty()) {
            drawTrace(canvas, layout, trace, points);
        }
        if (!intersection(area, layout.response).empty()) {
            response.draw(canvas, layout, now);
            drawnResponse = now;
            responseDrawn = true;
        }
        for (int i = 0; i < kNumParameters; ++i) {
            if (!intersection(area, layout.knobs[i].cell).empty()) {
                drawKnobValue(canvas, layout.knobs[i], values[i], adjusting(i), layout.scale);
            }
        }
        return area;
    }
};

Editor::Editor(ViewHost& host, double scale) : state(new State(host, scale)) {}

// Closes whichever gesture is open, so the host is not left with a beginEdit without its endEdit.
Editor::~Editor()
{
    state->endWheel();
    state->released();
}

Size Editor::sizeAt(double requested)
{
    const double scale = usableScale(requested);
    // Rounds to whole pixels: a usable scale of 1.25 gives 800 by 450.
    return Size{static_cast<int>(std::lround(kBaseWidth * scale)),
                static_cast<int>(std::lround(kBaseHeight * scale))};
}

Size Editor::size() const { return state->layout.size; }

void Editor::setScale(double scale) { state->relayout(scale); }

void Editor::hostValue(ParameterIndex index, float value)
{
    if (!isParameterIndex(index) || state->adjusting(index)) {
        return;
    }
    // Goes round userValue, whose performEdit would send the host its own value back.
    if (state->values[index].set(value)) {
        state->valueChanged(index);
    }
}

void Editor::meter(const MeterPoint& taken)
{
    State& s = *state;
    // Cleaned before it is stored, as both the trace and the response draw from it.
    const MeterPoint point = sanePoint(taken);
    if (s.trace.add(point)) {
        s.dirty = s.dirty.united(s.layout.trace);
    }
    s.latest = point;
    s.pointSinceEdit = true;
    if (point.sampleRate > 0.0f) {
        s.sampleRate = point.sampleRate;
    }
}

void Editor::pointer(const PointerEvent& event)
{
    switch (event.kind) {
    case PointerKind::press: state->pressed(event); break;
    case PointerKind::move: state->moved(event); break;
    case PointerKind::release: state->released(); break;
    case PointerKind::wheel: state->wheel(event); break;
    // Ends a wheel burst but not a drag, which holds on outside the view until its release.
    case PointerKind::leave: state->endWheel(); break;
    }
}

Rect Editor::render() { return state->render(); }

void Editor::invalidateAll() { state->dirty = Rect{0, 0, state->layout.size.width, state->layout.size.height}; }

const PixelBuffer& Editor::pixels() const { return state->pixels; }
