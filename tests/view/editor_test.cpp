// The editor alone, as an edition drives it: pointer events in, edits to the
// host out, pixels drawn only where something changed.
#include "view/editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/layout.h"
#include "view/palette.h"

namespace {

struct Edit {
    char kind;  // 'b'egin, 'p'erform, 'e'nd
    ParameterIndex index;
    float value;
};

class RecordingHost final : public ViewHost {
public:
    std::vector<Edit> edits;
    void beginEdit(ParameterIndex i) override { edits.push_back({'b', i, 0.0f}); }
    void performEdit(ParameterIndex i, float v) override { edits.push_back({'p', i, v}); }
    void endEdit(ParameterIndex i) override { edits.push_back({'e', i, 0.0f}); }
    bool requestResize(int, int) override { return false; }
};

PointerEvent event(PointerKind kind, int x, int y, std::uint32_t ms = 0, bool fine = false, int steps = 0)
{
    return PointerEvent{kind, x, y, steps, fine, ms};
}

// The edits form one gesture on `index`: begin, performs, end, nothing else.
void expectOneGesture(const std::vector<Edit>& edits, ParameterIndex index)
{
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.back().kind, 'e');
    for (std::size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].index, index) << "edit " << i;
        if (i > 0 && i + 1 < edits.size()) {
            EXPECT_EQ(edits[i].kind, 'p') << "edit " << i;
        }
    }
}

struct EditorFixture : ::testing::Test {
    RecordingHost host;
};

struct DragCase {
    ParameterIndex index;
    double scale;
    int up;  // pixels, negative down
    bool fine;
    float expected;
};

TEST_F(EditorFixture, VerticalDragIsOneGestureOnTheControlUnderThePress)
{
    const DragCase cases[] = {
        {kAttack, 1.0, 40, false, 0.7f},     // 0.5 + 40 / 200
        {kRelease, 1.0, -30, false, 0.35f},  // down lowers
        {kBaseFrq, 1.0, -40, true, 0.98f},   // Shift: ten times finer
        {kMoveRes, 2.0, 80, false, 0.7f},    // at 200 % a pixel of the view is half a step
        {kOutput, 1.0, -400, false, 0.0f},   // clipped at the end of the range
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(kParameterTable[c.index].name);
        host.edits.clear();
        Editor editor(host, c.scale);
        const KnobLayout& k = layoutAt(c.scale).knobs[c.index];
        editor.pointer(event(PointerKind::press, k.centreX, k.centreY));
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            editor.pointer(event(PointerKind::move, k.centreX + i, k.centreY - c.up * i / steps, 0, c.fine));
        }
        editor.pointer(event(PointerKind::release, k.centreX, k.centreY - c.up));
        expectOneGesture(host.edits, c.index);
        EXPECT_NEAR(host.edits[host.edits.size() - 2].value, c.expected, 1e-6);
    }
}

TEST_F(EditorFixture, PressWithoutMovementOrOffTheControlsEditsNothing)
{
    Editor editor(host, 1.0);
    const KnobLayout& k = layoutAt(1.0).knobs[kMoveFrq];
    editor.pointer(event(PointerKind::press, k.centreX, k.centreY));
    editor.pointer(event(PointerKind::release, k.centreX, k.centreY));
    editor.pointer(event(PointerKind::press, 3, 3, 2000));  // the title bar
    editor.pointer(event(PointerKind::move, 3, 80));
    editor.pointer(event(PointerKind::release, 3, 80));
    // Dragging up on Output, already at its top, changes nothing.
    const KnobLayout& out = layoutAt(1.0).knobs[kOutput];
    editor.pointer(event(PointerKind::press, out.centreX, out.centreY, 5000));
    editor.pointer(event(PointerKind::move, out.centreX, out.centreY - 50));
    editor.pointer(event(PointerKind::release, out.centreX, out.centreY - 50));
    EXPECT_TRUE(host.edits.empty());
}

TEST_F(EditorFixture, WheelStepsAreOneGestureUntilThePointerGoesElsewhere)
{
    Editor editor(host, 1.0);
    const Layout l = layoutAt(1.0);
    const KnobLayout& attack = l.knobs[kAttack];
    editor.pointer(event(PointerKind::wheel, attack.centreX, attack.centreY, 0, false, 3));
    editor.pointer(event(PointerKind::wheel, attack.centreX, attack.centreY, 0, true, -1));
    editor.pointer(event(PointerKind::move, l.knobs[kRelease].centreX, attack.centreY));
    ASSERT_EQ(host.edits.size(), 4u);
    expectOneGesture(host.edits, kAttack);
    EXPECT_NEAR(host.edits[1].value, 0.53f, 1e-6);
    EXPECT_NEAR(host.edits[2].value, 0.529f, 1e-6);

    // A step on another control ends the first gesture and begins its own;
    // leaving the view ends it.
    host.edits.clear();
    const KnobLayout& res = l.knobs[kBaseRes];
    editor.pointer(event(PointerKind::wheel, attack.centreX, attack.centreY, 0, false, 1));
    editor.pointer(event(PointerKind::wheel, res.centreX, res.centreY, 0, false, 2));
    editor.pointer(event(PointerKind::leave, -1, -1));
    ASSERT_EQ(host.edits.size(), 6u);
    expectOneGesture({host.edits.begin(), host.edits.begin() + 3}, kAttack);
    expectOneGesture({host.edits.begin() + 3, host.edits.end()}, kBaseRes);
    EXPECT_NEAR(host.edits[4].value, 0.02f, 1e-6);
}

TEST_F(EditorFixture, DoubleClickReturnsTheDefaultAsOneGesture)
{
    Editor editor(host, 1.0);
    const Layout l = layoutAt(1.0);
    const KnobLayout& k = l.knobs[kRelease];
    const KnobLayout& other = l.knobs[kMoveFrq];
    editor.hostValue(kRelease, 0.9f);
    const auto click = [&](const KnobLayout& at, std::uint32_t ms) {
        editor.pointer(event(PointerKind::press, at.centreX, at.centreY, ms));
        editor.pointer(event(PointerKind::release, at.centreX, at.centreY, ms + 50));
    };
    click(k, 1000);
    click(k, 1700);   // too late for a double click
    click(other, 1900);
    click(k, 2000);   // the one before was elsewhere
    EXPECT_TRUE(host.edits.empty());

    // A drag and then a quick press is no double click, nor are two presses
    // on one control but far apart.
    editor.pointer(event(PointerKind::press, k.centreX, k.centreY, 2100));
    editor.pointer(event(PointerKind::move, k.centreX, k.centreY - 10, 2150));
    editor.pointer(event(PointerKind::release, k.centreX, k.centreY - 10, 2200));
    editor.pointer(event(PointerKind::press, k.centreX, k.centreY, 2300));
    editor.pointer(event(PointerKind::release, k.centreX, k.centreY, 2350));
    ASSERT_EQ(host.edits.size(), 3u);
    expectOneGesture(host.edits, kRelease);  // the drag alone
    host.edits.clear();
    click(k, 3400);
    editor.pointer(event(PointerKind::press, k.centreX + 20, k.centreY + 20, 3500));
    editor.pointer(event(PointerKind::release, k.centreX + 20, k.centreY + 20, 3550));
    EXPECT_TRUE(host.edits.empty());

    editor.hostValue(kRelease, 0.9f);
    click(k, 5000);
    click(k, 5300);
    ASSERT_EQ(host.edits.size(), 3u);
    expectOneGesture(host.edits, kRelease);
    EXPECT_EQ(host.edits[1].value, kParameterTable[kRelease].defaultValue);
}

TEST_F(EditorFixture, SizeFollowsTheScaleWithinItsUsableRange)
{
    const struct {
        double scale;
        int width, height;
    } cases[] = {{1.0, 640, 360}, {2.0, 1280, 720}, {1.25, 800, 450}, {1.5, 960, 540},
                 {0.5, 640, 360}, {0.0, 640, 360}, {-2.0, 640, 360}, {std::nan(""), 640, 360},
                 {9.0, 2560, 1440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(Editor::sizeAt(c.scale).width, c.width);
        EXPECT_EQ(Editor::sizeAt(c.scale).height, c.height);
        Editor editor(host, c.scale);
        const Rect drawn = editor.render();
        EXPECT_EQ(drawn.width, c.width);
        EXPECT_EQ(drawn.height, c.height);
        EXPECT_EQ(editor.pixels().pixels.size(), static_cast<std::size_t>(c.width) * c.height);
    }
}

// The rectangle `inner` lies within `outer`.
bool covers(const Rect& outer, const Rect& inner)
{
    return outer.united(inner).width == outer.width && outer.united(inner).height == outer.height;
}

TEST_F(EditorFixture, DrawsOnlyWhatChangedAndNothingWhenNothingDid)
{
    Editor editor(host, 1.0);
    const Layout l = layoutAt(1.0);
    const Rect first = editor.render();
    EXPECT_EQ(first.width, Editor::kBaseWidth);
    EXPECT_EQ(first.height, Editor::kBaseHeight);
    EXPECT_TRUE(editor.render().empty());

    editor.hostValue(kAttack, kParameterTable[kAttack].defaultValue);  // the value it has
    editor.pointer(event(PointerKind::press, 3, 3));
    editor.pointer(event(PointerKind::release, 3, 3));
    EXPECT_TRUE(editor.render().empty());

    // A host value shows at the next render, in its control and nowhere
    // near another one, and is not reported back.
    const std::vector<std::uint32_t> before = editor.pixels().pixels;
    editor.hostValue(kAttack, 0.2f);
    const Rect changed = editor.render();
    EXPECT_TRUE(covers(changed, l.knobs[kAttack].cell));
    EXPECT_FALSE(covers(changed, l.knobs[kOutput].cell));
    EXPECT_NE(editor.pixels().pixels, before);
    EXPECT_TRUE(editor.render().empty());
    EXPECT_TRUE(host.edits.empty());

    // The rate-dependent curve moves with a change of the filter's settings.
    editor.hostValue(kBaseFrq, 0.4f);
    EXPECT_TRUE(covers(editor.render(), l.response));
}

TEST_F(EditorFixture, HostValueWaitsWhileTheUserDragsThatControl)
{
    Editor editor(host, 1.0);
    const KnobLayout& k = layoutAt(1.0).knobs[kMoveFrq];
    editor.pointer(event(PointerKind::press, k.centreX, k.centreY));
    editor.pointer(event(PointerKind::move, k.centreX, k.centreY - 20));
    editor.hostValue(kMoveFrq, 0.0f);  // the host echoing an older value
    editor.pointer(event(PointerKind::move, k.centreX, k.centreY - 40));
    editor.pointer(event(PointerKind::release, k.centreX, k.centreY - 40));
    expectOneGesture(host.edits, kMoveFrq);
    EXPECT_NEAR(host.edits[host.edits.size() - 2].value, 0.7f, 1e-6);
}

// The envelope's filled pixels in one column of the trace's plot.
int envelopePixels(const Editor& editor, const Rect& area, int column)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        count += editor.pixels().pixels[static_cast<std::size_t>(y) * editor.pixels().width + column] ==
                 palette::envelope;
    }
    return count;
}

void feed(Editor& editor, float envelope, double seconds, float rate)
{
    MeterPoint p{};
    for (int c = 0; c < 2; ++c) {
        p.envelope[c] = envelope;
        p.cutoff[c] = 1.2f;   // the trace's top, clear of the envelope
        p.damping[c] = 0.9f;  // near the bottom
    }
    p.sampleRate = rate;
    p.frames = kMeterFrames;
    for (double frames = 0.0; frames < seconds * rate; frames += kMeterFrames) {
        editor.meter(p);
    }
}

TEST_F(EditorFixture, TraceScrollsWithThePublishedPointsAndRestsWithout)
{
    Editor editor(host, 1.0);
    const Rect a = layoutAt(1.0).traceArea;
    const int newest = a.x + a.width - 3;
    editor.render();
    EXPECT_EQ(envelopePixels(editor, a, newest), 0);

    feed(editor, 0.5f, 1.0, 96000.0f);
    editor.render();
    EXPECT_NEAR(envelopePixels(editor, a, newest), 0.5 * a.height, 3.0);

    // A second later the half-height envelope has moved a quarter of the
    // four-second window to the left, and silence is at the right.
    feed(editor, 0.0f, 1.0, 96000.0f);
    editor.render();
    EXPECT_EQ(envelopePixels(editor, a, newest), 0);
    EXPECT_NEAR(envelopePixels(editor, a, a.x + a.width * 5 / 8), 0.5 * a.height, 3.0);
    EXPECT_EQ(envelopePixels(editor, a, a.x + a.width * 3 / 8), 0);

    // No more points: nothing moves, nothing is drawn.
    EXPECT_TRUE(editor.render().empty());
}

TEST_F(EditorFixture, PointsOutOfEveryRangeDrawOnlyInTheirPanelsAtTheirLimits)
{
    // What an LV2 host's output ports may hand over: not numbers, infinities,
    // values past the engine's clamps, no rate, too many frames.
    const float nan = std::nanf(""), inf = INFINITY;
    const MeterPoint odd[] = {
        {{inf, inf}, {nan, nan}, {nan, nan}, nan, 4000000000u},
        {{inf, 5.0f}, {-1.0f, 9.0f}, {0.0f, -3.0f}, -48000.0f, kMeterFrames},
        {{inf, nan}, {inf, -inf}, {inf, -inf}, inf, kMeterFrames},
    };
    Editor editor(host, 1.0);
    const Layout l = layoutAt(1.0);
    editor.render();
    const std::vector<std::uint32_t> before = editor.pixels().pixels;
    for (int i = 0; i < 200; ++i) {
        editor.meter(odd[i % 3]);
    }
    const Rect drawn = editor.render();
    EXPECT_FALSE(drawn.empty());
    EXPECT_TRUE(covers(l.trace.united(l.response), drawn));
    const PixelBuffer& p = editor.pixels();
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!l.trace.contains(x, y) && !l.response.contains(x, y)) {
                ASSERT_EQ(p.pixels[static_cast<std::size_t>(y) * p.width + x],
                          before[static_cast<std::size_t>(y) * p.width + x])
                    << "at " << x << ", " << y;
            }
        }
    }
    // An infinite envelope fills its column.
    EXPECT_GE(envelopePixels(editor, l.traceArea, l.traceArea.x + l.traceArea.width - 3), l.traceArea.height / 2);
}

// The mean row of a colour's pixels in one column of the trace's plot, as a
// fraction of the plot's height from its top; -1 when none.
double rowOf(const Editor& editor, const Rect& area, int column, std::uint32_t colour)
{
    double sum = 0.0;
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        if (editor.pixels().pixels[static_cast<std::size_t>(y) * editor.pixels().width + column] == colour) {
            sum += y - area.y;
            ++count;
        }
    }
    return count > 0 ? sum / count / (area.height - 1) : -1.0;
}

TEST_F(EditorFixture, TraceDrawsTheCutoffAndResonanceThatThePointsCarry)
{
    // The plot's axes: cutoff 20 Hz (bottom) to 20 kHz (top) by the logarithm,
    // resonance 1 / damping from 1 (bottom) to 1000 (top) likewise.
    const struct {
        double hz, resonance;
        float rate;
    } cases[] = {{1000.0, 10.0, 48000.0f}, {200.0, 100.0, 44100.0f}, {5000.0, 2.0, 96000.0f}};
    constexpr double kPi = 3.141592653589793;
    for (double scale : {1.0, 2.0}) {
        Editor editor(host, scale);
        const Rect a = layoutAt(scale).traceArea;
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.hz << " Hz, resonance " << c.resonance << ", scale " << scale);
            MeterPoint p{};
            for (int ch = 0; ch < 2; ++ch) {
                p.envelope[ch] = 0.1f;
                p.cutoff[ch] = static_cast<float>(2.0 * std::sin(kPi * c.hz / c.rate));  // its cutoff is c.hz
                p.damping[ch] = static_cast<float>(1.0 / c.resonance);
            }
            p.sampleRate = c.rate;
            p.frames = kMeterFrames;
            for (double frames = 0.0; frames < 0.5 * c.rate; frames += kMeterFrames) {
                editor.meter(p);
            }
            editor.render();
            const int newest = a.x + a.width - 3;
            const double pixel = 1.0 / (a.height - 1);
            EXPECT_NEAR(rowOf(editor, a, newest, palette::accent), 1.0 - std::log(c.hz / 20.0) / std::log(1000.0),
                        1.5 * pixel);
            EXPECT_NEAR(rowOf(editor, a, newest, palette::resonance), 1.0 - std::log(c.resonance) / std::log(1000.0),
                        1.5 * pixel);
        }
        // The first case, a second back, has moved a quarter of the window left.
        const int second = a.x + a.width - 1 - a.width / 4 - a.width / 16;
        EXPECT_NEAR(rowOf(editor, a, second, palette::accent), 1.0 - std::log(50.0) / std::log(1000.0),
                    1.5 / (a.height - 1));
    }
}

}  // namespace
