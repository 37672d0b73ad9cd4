// The whole view as a host opens it in a real X server: attached at its
// size, the editor's pixels on the screen, a drag through XTest reaching the
// host as one gesture, host values redrawn, and the lifetimes hosts use.
// The editor's own picture and edits for the same input are the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/view/recording_host.h"
#include "tests/view/x11_fixture.h"
#include "view/view.h"

namespace {

class X11View : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(X11Host::errors, 0);
        EXPECT_TRUE(X11Host::handlerIsOurs()) << "a view left an X error handler of its own installed";
    }

    void tickUntilShown(LumpetView& view, Editor& reference)
    {
        const std::vector<std::uint32_t> want = editorPixels(reference);
        const Window child = static_cast<Window>(view.window());
        const Size size = view.size();
        std::vector<std::uint32_t> got;
        const bool same = X11Host::waitFor([&] { view.tick(); }, [&] { return (got = host.pixels(child, size)) == want; });
        int differ = 0, first = -1;
        for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
            if (got[i] != want[i]) {
                differ += 1;
                first = first < 0 ? static_cast<int>(i) : first;
            }
        }
        EXPECT_TRUE(same) << "the window does not show the editor's pixels: " << differ << " differ, the first at "
                          << (first < 0 ? -1 : first % size.width) << "," << (first < 0 ? -1 : first / size.width);
    }

    X11Host host;
    RecordingHost edits;
    RecordingHost referenceEdits;
};

// A view open at 100 % in `parent`, beside a windowless editor fed the same
// input, and a point (x, y) where a drag edits a parameter.
class X11OpenView : public X11View {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(findControl(x, y)) << "no point of the layout edits a parameter by dragging";
        ASSERT_TRUE(view.open(parent));
        tickUntilShown(view, reference);
    }

    Window parent = host.makeParent();
    LumpetView view{edits, 1.0};
    Editor reference{referenceEdits, 1.0};
    int x = 0, y = 0;
};

TEST_F(X11View, OpensAsAChildOfTheParentAtItsSize)
{
    const Window parent = host.makeParent();
    LumpetView view(edits, 1.0);
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(view.window(), 0u);
    EXPECT_EQ(view.eventFd(), -1);
    ASSERT_TRUE(view.open(parent));
    host.sync();
    const Window child = static_cast<Window>(view.window());
    EXPECT_EQ(host.parentOf(child), parent);
    EXPECT_EQ(host.children(parent), std::vector<Window>{child});
    EXPECT_TRUE(host.viewable(child));
    EXPECT_EQ(host.sizeOf(child).width, LumpetView::sizeAt(1.0).width);
    EXPECT_EQ(host.sizeOf(child).height, LumpetView::sizeAt(1.0).height);
    // Its own connection, not the host's.
    EXPECT_GE(view.eventFd(), 0);
    EXPECT_NE(view.eventFd(), ConnectionNumber(host.display()));

    // 150 %: the largest that the fixture's screen shows whole, to read back.
    view.setScale(1.5);
    host.sync();
    EXPECT_EQ(host.sizeOf(child).width, LumpetView::sizeAt(1.5).width);
    EXPECT_EQ(host.sizeOf(child).height, LumpetView::sizeAt(1.5).height);
    Editor larger(referenceEdits, 1.5);
    tickUntilShown(view, larger);

    // A window that is not there: no view, and no X error reaches the host.
    LumpetView orphan(edits, 1.0);
    EXPECT_FALSE(orphan.open(0x7ffffff0));
    EXPECT_FALSE(orphan.isOpen());
}

TEST_F(X11OpenView, ShowsTheEditorsPixelsAndRedrawsHostValuesAndExposes)
{

    const std::vector<std::uint32_t> before = editorPixels(reference);
    view.hostValue(kBaseFrq, 0.25f);
    view.hostValue(kMoveRes, 0.9f);
    reference.hostValue(kBaseFrq, 0.25f);
    reference.hostValue(kMoveRes, 0.9f);
    EXPECT_NE(editorPixels(reference), before) << "the host's values change nothing drawn";
    tickUntilShown(view, reference);

    host.scribble(static_cast<Window>(view.window()), view.size());
    tickUntilShown(view, reference);
    EXPECT_TRUE(edits.calls.empty()) << "host values were reported back";

    // Nothing changed: ticks draw and blit nothing (paint that the server
    // does not report stays), until a value changes again.
    const Window child = static_cast<Window>(view.window());
    host.scribble(child, view.size(), false);
    const std::vector<std::uint32_t> scribbled = host.pixels(child, view.size());
    for (int i = 0; i < 20; ++i) {
        view.tick();
    }
    host.sync();
    EXPECT_EQ(host.pixels(child, view.size()), scribbled) << "ticks redraw what did not change";
    // A value again: only what it changed is drawn, as the editor draws it.
    view.hostValue(kOutput, 0.3f);
    reference.hostValue(kOutput, 0.3f);
    const std::vector<std::uint32_t> want = editorPixels(reference);
    std::vector<std::uint32_t> got;
    ASSERT_TRUE(X11Host::waitFor([&] { view.tick(); }, [&] { return (got = host.pixels(child, view.size())) != scribbled; }))
        << "a host's value after a rest is not drawn";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != scribbled[i]) {
            ASSERT_EQ(got[i], want[i]) << "pixel " << i;
        }
    }
}

// The drag that XTest makes, plain and with Shift held, and the editor fed
// the same events: the host sees exactly the reference's gesture.
TEST_F(X11OpenView, ADragReachesTheHostAsOneGesture)
{
    std::uint32_t time = 0;
    float span[2] = {0.0f, 0.0f};  // how far each drag moved the value
    for (const bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "with Shift" : "plain");
        edits.calls.clear();
        referenceEdits.calls.clear();
        time += 5000;  // the two presses are no double click, for the reference
        std::this_thread::sleep_for(std::chrono::milliseconds(fine ? 600 : 0));  // nor for the server's clock
        host.moveTo(x, y);
        reference.pointer({PointerKind::move, x, y, 0, false, time});
        if (fine) {
            host.shift(true);
        }
        host.button(1, true);
        reference.pointer({PointerKind::press, x, y, 0, fine, time + 10});
        for (int step = 1; step <= 4; ++step) {
            host.moveTo(x, y - 6 * step);
            reference.pointer({PointerKind::move, x, y - 6 * step, 0, fine, time + 10 + step});
        }
        host.button(1, false);
        reference.pointer({PointerKind::release, x, y - 24, 0, fine, time + 20});
        if (fine) {
            host.shift(false);
        }
        ASSERT_TRUE(X11Host::waitFor([&] { view.tick(); },
                                     [&] { return !edits.calls.empty() && edits.calls.back().kind == 'e'; }));
        ASSERT_GE(edits.calls.size(), 3u);
        EXPECT_EQ(edits.calls.front().kind, 'b');
        for (const Call& call : edits.calls) {
            EXPECT_EQ(call.index, edits.calls.front().index);
        }
        EXPECT_TRUE(hasPerform(edits.calls));
        float low = 1.0f, high = 0.0f;
        for (const Call& call : edits.calls) {
            if (call.kind == 'p') {
                EXPECT_GE(call.value, 0.0f);
                EXPECT_LE(call.value, 1.0f);
                low = std::min(low, call.value);
                high = std::max(high, call.value);
            }
        }
        span[fine] = high - low;
        EXPECT_EQ(edits.calls, referenceEdits.calls);
        tickUntilShown(view, reference);
    }
    EXPECT_GT(span[0], 0.0f) << "the drag did not move the value";
    EXPECT_LT(span[1], span[0]) << "Shift makes no finer drag";
}

// The server's time stamps make a double click of two quick clicks (a reset
// to the default, a gesture of its own) and none of clicks far apart; a
// wheel burst is one gesture that ends when the pointer leaves.
TEST_F(X11OpenView, ADoubleClickResetsAndTheWheelStepsByTheServersClock)
{
    const auto click = [&](std::uint32_t at) {
        host.button(1, true);
        host.button(1, false);
        reference.pointer({PointerKind::press, x, y, 0, false, at});
        reference.pointer({PointerKind::release, x, y, 0, false, at + 5});
    };
    const auto settle = [&] {
        X11Host::waitFor([&] { view.tick(); }, [] { return false; }, 0.1);
    };

    // Away from the default first, then a click; another after the interval.
    host.moveTo(x, y);
    host.button(1, true);
    reference.pointer({PointerKind::press, x, y, 0, false, 1000});
    host.moveTo(x, y - 30);
    reference.pointer({PointerKind::move, x, y - 30, 0, false, 1010});
    host.button(1, false);
    reference.pointer({PointerKind::release, x, y - 30, 0, false, 1020});
    host.moveTo(x, y);  // the clicks below are where the drag began
    reference.pointer({PointerKind::move, x, y, 0, false, 1030});
    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    click(2000);
    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    click(3000);
    settle();
    ASSERT_FALSE(edits.calls.empty());
    const int index = edits.calls.front().index;
    const size_t dragOnly = edits.calls.size();
    EXPECT_EQ(edits.calls, referenceEdits.calls) << "clicks far apart made a double click";

    // Two quick ones: the reset.
    click(3100);
    click(3150);
    settle();
    EXPECT_EQ(edits.calls, referenceEdits.calls);
    ASSERT_EQ(edits.calls.size(), dragOnly + 3);
    EXPECT_EQ(edits.calls[dragOnly].kind, 'b');
    EXPECT_EQ(edits.calls[dragOnly + 1].value, kParameterTable[index].defaultValue);
    EXPECT_EQ(edits.calls[dragOnly + 2].kind, 'e');

    // Two wheel steps up, then the pointer leaves.
    edits.calls.clear();
    referenceEdits.calls.clear();
    for (std::uint32_t step = 0; step < 2; ++step) {
        host.button(4, true);
        host.button(4, false);
        reference.pointer({PointerKind::wheel, x, y, 1, false, 4000 + step});
    }
    host.moveTo(X11Host::kParentWidth - 5, X11Host::kParentHeight - 5);
    reference.pointer({PointerKind::leave, X11Host::kParentWidth - 5, X11Host::kParentHeight - 5, 0, false, 4010});
    settle();
    EXPECT_EQ(edits.calls, referenceEdits.calls);
    ASSERT_FALSE(edits.calls.empty());
    EXPECT_EQ(edits.calls.front().kind, 'b');
    EXPECT_EQ(edits.calls.back().kind, 'e');
    tickUntilShown(view, reference);
}

TEST_F(X11OpenView, ClosesReopensAndLivesBesideAnother)
{
    view.close();
    host.sync();
    EXPECT_FALSE(view.isOpen());
    EXPECT_TRUE(host.children(parent).empty());
    view.tick();  // nothing to do, nothing to break

    ASSERT_TRUE(view.open(parent));
    ASSERT_EQ(host.children(parent).size(), 1u);
    tickUntilShown(view, reference);

    // Two at once, each on its own connection; closing one leaves the other drawing.
    const Window otherParent = host.makeParent();
    RecordingHost secondEdits;
    LumpetView second(secondEdits, 1.0);
    ASSERT_TRUE(second.open(otherParent));
    EXPECT_NE(second.eventFd(), view.eventFd());
    tickUntilShown(second, reference);
    view.close();
    second.hostValue(kAttack, 0.1f);
    reference.hostValue(kAttack, 0.1f);
    tickUntilShown(second, reference);
}

TEST_F(X11View, GoesWhileOpenAndOutlivesItsParent)
{
    const Window parent = host.makeParent();
    {
        LumpetView view(edits, 1.0);
        ASSERT_TRUE(view.open(parent));
        view.tick();
    }  // destroyed while open
    host.sync();
    EXPECT_TRUE(host.children(parent).empty());

    // The host destroys its window first (ours goes with it), then the view.
    LumpetView view(edits, 1.0);
    ASSERT_TRUE(view.open(parent));
    view.tick();
    host.destroyWindow(parent);
    for (int i = 0; i < 5; ++i) {
        view.hostValue(kOutput, 0.2f * i);
        view.tick();
    }
    view.close();
    // Or before the view heard of it.
    const Window another = host.makeParent();
    ASSERT_TRUE(view.open(another));
    host.destroyWindow(another);
    view.close();
}

}  // namespace
