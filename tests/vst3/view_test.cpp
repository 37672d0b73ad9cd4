// The VST3 editor as Ardour opens it, in a real X server (run under
// tests/support/with-xvfb; the Windows build under wine): throw-away views first, then the real one in a
// parent window with its ticks from the host's run loop, a user's drag
// through XTest reaching the host as one gesture, host values and the
// engine's meter points on the screen, and the lifetimes hosts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/host_window.h"
#include "tests/support/run_loop.h"
#include "tests/support/view_reference.h"
#include "tests/vst3/vst3_host.h"
#include "view/editor.h"
#include "view/layout.h"
#include "vst3/interface/view.h"

namespace {

using namespace vst3;
using namespace vst3::linux_loop;

// This platform's window type and the other one, and what the host's run
// loop carries while a view is attached: a timer and the X connection on
// Linux; on Windows nothing (the window has its own timer).
#ifdef _WIN32
constexpr const char* kOurType = kPlatformTypeHwnd;
constexpr const char* kOtherType = kPlatformTypeX11;
constexpr std::size_t kLoopTimers = 0, kLoopFds = 0;
#else
constexpr const char* kOurType = kPlatformTypeX11;
constexpr const char* kOtherType = kPlatformTypeHwnd;
constexpr std::size_t kLoopTimers = 1, kLoopFds = 1;
#endif

struct Edit {
    char kind;  // 'b'egin, 'p'erform, 'e'nd
    ParamID id;
    double value;
};

// The edits as "b0 p0=0.51 ... e0", for a failure's message.
std::string editsText(const std::vector<Edit>& edits)
{
    std::string text;
    for (const Edit& edit : edits) {
        text += edit.kind + std::to_string(edit.id) + (edit.kind == 'p' ? "=" + std::to_string(edit.value) : "") + " ";
    }
    return text;
}

// The host's handler: records every edit as Ardour takes it.
struct Handler final : IComponentHandler {
    std::vector<Edit> edits;
    tresult LUMPET_VST3_CALL queryInterface(const char*, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    std::uint32_t LUMPET_VST3_CALL addRef() override { return 1; }
    std::uint32_t LUMPET_VST3_CALL release() override { return 1; }
    tresult LUMPET_VST3_CALL beginEdit(ParamID id) override { return note('b', id, 0); }
    tresult LUMPET_VST3_CALL performEdit(ParamID id, ParamValue value) override { return note('p', id, value); }
    tresult LUMPET_VST3_CALL endEdit(ParamID id) override { return note('e', id, 0); }
    tresult LUMPET_VST3_CALL restartComponent(std::int32_t) override { return kResultOk; }
    tresult note(char kind, ParamID id, double value)
    {
        edits.push_back({kind, id, value});
        return kResultOk;
    }
};

// The host's frame around a view, which answers for its run loop as Ardour's does.
struct Frame final : IPlugFrame, IRunLoop {
    testhost::RunLoop loop;
    std::vector<std::uint32_t> timerIds;
    std::vector<ViewRect> resizes;
    // One frame per view here, as Ardour gives each plug-in window its own.
    int references = 0;  // what the plug-in holds

    tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override
    {
        *object = nullptr;
        if (kIRunLoopIid.matches(iid)) {
            *object = static_cast<IRunLoop*>(this);
        } else if (kIPlugFrameIid.matches(iid) || kFUnknownIid.matches(iid)) {
            *object = static_cast<IPlugFrame*>(this);
        }
        if (*object == nullptr) {
            return kNoInterface;
        }
        ++references;
        return kResultOk;
    }
    std::uint32_t LUMPET_VST3_CALL addRef() override { return static_cast<std::uint32_t>(++references); }
    std::uint32_t LUMPET_VST3_CALL release() override { return static_cast<std::uint32_t>(--references); }
    tresult LUMPET_VST3_CALL resizeView(IPlugView* view, ViewRect* size) override
    {
        resizes.push_back(*size);
        return view->onSize(size);
    }

    // One timer and one descriptor per handler, as Ardour keeps them.
    tresult LUMPET_VST3_CALL registerEventHandler(IEventHandler* handler, FileDescriptor fd) override
    {
        if (!loop.addFd(fd, [handler, fd] { handler->onFDIsSet(fd); })) {
            return kResultFalse;
        }
        fds.push_back(fd);
        return kResultOk;
    }
    tresult LUMPET_VST3_CALL unregisterEventHandler(IEventHandler*) override
    {
        for (int fd : fds) {
            loop.removeFd(fd);
        }
        fds.clear();
        return kResultOk;
    }
    tresult LUMPET_VST3_CALL registerTimer(ITimerHandler* handler, TimerInterval ms) override
    {
        timerIds.push_back(loop.addTimer(static_cast<std::uint32_t>(ms), [handler] { handler->onTimer(); }));
        return kResultOk;
    }
    tresult LUMPET_VST3_CALL unregisterTimer(ITimerHandler*) override
    {
        for (std::uint32_t id : timerIds) {
            loop.removeTimer(id);
        }
        timerIds.clear();
        return kResultOk;
    }
    std::vector<int> fds;
};

IPlugView* makeView(vst3host::Plugin& plugin)
{
    IPlugView* view = plugin.controller->createView("editor");
    EXPECT_NE(view, nullptr);
    return view;
}

// Ardour's order for the real view, up to attached.
void openAsArdourDoes(IPlugView& view, Frame& frame, const testhost::HostWindow& parent)
{
    ASSERT_EQ(view.setFrame(&frame), kResultOk);
    ViewRect size{};
    ASSERT_EQ(view.getSize(&size), kResultOk);
    ASSERT_EQ(view.getSize(&size), kResultOk);
    EXPECT_EQ(view.canResize(), kResultFalse);
    ASSERT_EQ(view.attached(reinterpret_cast<void*>(parent.handle()), kOurType), kResultOk);
}

void closeAsAHostDoes(IPlugView* view)
{
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_EQ(view->release(), 0u);
}

// A rectangle of the view's pixels on the screen.
std::vector<std::uint32_t> pixelsIn(const testhost::HostWindow& parent, std::uintptr_t child, Rect area)
{
    return parent.pixels(child, area.x, area.y, area.width, area.height);
}

class Vst3View : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(testhost::HostWindow::errors(), 0); }
};

// Ardour makes two or three views per instance that it only asks about the
// platform and releases: they open nothing. Sizes come before any window.
// Before the host gives a scale the view has the system's.
TEST_F(Vst3View, SizeAtTheSystemScaleUntilTheHostGivesOne)
{
    vst3host::Plugin plugin;
    IPlugView* view = makeView(plugin);
    ASSERT_NE(view, nullptr);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, Editor::sizeAt(systemScaleOfThisRun()).width);
    EXPECT_EQ(size.bottom - size.top, Editor::sizeAt(systemScaleOfThisRun()).height);
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(Vst3View, ThrowAwayViewsOpenNothingAndSizesComeWithoutAWindow)
{
    vst3host::Plugin plugin;
    testhost::HostWindow parent(800, 500);
    for (int i = 0; i < 3; ++i) {
        IPlugView* view = makeView(plugin);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isPlatformTypeSupported(kOurType), kResultTrue);
        EXPECT_EQ(view->isPlatformTypeSupported(kOtherType), kResultFalse);
        EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
        EXPECT_EQ(view->release(), 0u);
    }
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(plugin.controller->createView("editors"), nullptr);
    EXPECT_EQ(plugin.controller->createView(nullptr), nullptr);

    IPlugView* view = makeView(plugin);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, Editor::sizeAt(1.0).width);
    EXPECT_EQ(size.bottom - size.top, Editor::sizeAt(1.0).height);
    void* object = nullptr;
    ASSERT_EQ(view->queryInterface(reinterpret_cast<const char*>(kIPlugViewContentScaleSupportIid.bytes), &object),
              kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(object);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, Editor::sizeAt(2.0).width);
    EXPECT_EQ(size.bottom - size.top, Editor::sizeAt(2.0).height);
    EXPECT_EQ(scale->setContentScaleFactor(0.0f), kResultFalse);
    ViewRect asked{10, 20, 300, 200};
    EXPECT_EQ(view->checkSizeConstraint(&asked), kResultOk);  // the one size there is, where it is
    EXPECT_EQ(asked.right - asked.left, size.right - size.left);
    EXPECT_EQ(asked.bottom - asked.top, size.bottom - size.top);
    EXPECT_EQ(asked.left, 10);
    scale->release();
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent.handle()), kOtherType), kResultFalse);
    EXPECT_EQ(view->removed(), kResultFalse);  // never attached
    EXPECT_EQ(view->release(), 0u);
    EXPECT_TRUE(parent.children().empty());
}

// The real view: a child of getSize's size, ticks from the run loop, a drag
// as one gesture with the windowless editor's values, reaching the
// controller and then the processor; a host-set value redrawn; the meter
// moving the picture only while audio runs; closed and opened again.
TEST_F(Vst3View, AttachedViewTicksEditsAndRedraws)
{
    Handler handler;  // outlives the plug-in, which lets it go last
    vst3host::Plugin plugin;
    ASSERT_EQ(plugin.controller->setComponentHandler(&handler), kResultOk);
    testhost::HostWindow parent(800, 500);
    Frame frame;
    IPlugView* view = makeView(plugin);
    openAsArdourDoes(*view, frame, parent);

    const std::vector<std::uintptr_t> children = parent.children();
    ASSERT_EQ(children.size(), 1u);
    const std::uintptr_t child = children[0];
    EXPECT_EQ(parent.sizeOf(child).width, Editor::sizeAt(1.0).width);
    EXPECT_EQ(parent.sizeOf(child).height, Editor::sizeAt(1.0).height);
    EXPECT_EQ(frame.loop.timers(), kLoopTimers);
    EXPECT_EQ(frame.loop.fds(), kLoopFds);
    frame.loop.runFor(120);
    EXPECT_GE(frame.loop.timersFired(), 4 * kLoopTimers);
    EXPECT_TRUE(parent.isMapped(child));

    // A drag up on Attack: begin, performs rising, end, all for Attack.
    const KnobCentre at = knobCentre(kAttack);
    const ParameterValues start = defaultParameterValues();
    parent.drag(child, at.x, at.y, 0, -40, 8, [&] { frame.loop.runFor(20); });
    frame.loop.runFor(60);
    ASSERT_GE(handler.edits.size(), 3u);
    EXPECT_EQ(handler.edits.front().kind, 'b');
    EXPECT_EQ(handler.edits.back().kind, 'e');
    const double reached = referenceDrag(kAttack, -40);
    double last = start.attack;
    for (std::size_t i = 0; i < handler.edits.size(); ++i) {
        const Edit& edit = handler.edits[i];
        EXPECT_EQ(edit.id, static_cast<ParamID>(kAttack));
        if (i > 0 && i + 1 < handler.edits.size()) {
            EXPECT_EQ(edit.kind, 'p');
            EXPECT_TRUE(edit.value > start.attack && edit.value <= reached + 1e-6) << editsText(handler.edits);
            last = edit.value;
        }
    }
    EXPECT_NEAR(last, reached, 1e-6) << editsText(handler.edits);
    EXPECT_EQ(plugin.controller->getParamNormalized(kAttack), last);  // the controller shows it at once

    // A value the host sets is drawn at the next ticks, in that knob's cell.
    const Rect cell = layoutAt(1.0).knobs[kMoveRes].cell;
    const std::vector<std::uint32_t> before = pixelsIn(parent, child, cell);
    ASSERT_EQ(plugin.controller->setParamNormalized(kMoveRes, 0.95), kResultOk);
    frame.loop.runFor(60);
    EXPECT_NE(pixelsIn(parent, child, cell), before);
    EXPECT_TRUE(handler.edits.back().kind == 'e') << "a host's value is never reported back";

    // Audio through the open view moves the trace; with none it rests.
    const Rect trace = layoutAt(1.0).trace;
    const std::vector<std::uint32_t> resting = pixelsIn(parent, child, trace);
    std::vector<float> left(512), right(512), outLeft(512), outRight(512);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = right[i] = (i / 32) % 2 ? 0.8f : -0.8f;
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    for (int block = 0; block < 40; ++block) {
        ASSERT_EQ(plugin.process(in, out, 512), kResultOk);
        frame.loop.runFor(5);
    }
    frame.loop.runFor(60);
    EXPECT_NE(pixelsIn(parent, child, trace), resting);

    // Closed: the window and the ticks go; opened again in the same parent.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(frame.loop.timers(), 0u);
    EXPECT_EQ(frame.loop.fds(), 0u);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent.handle()), kOurType), kResultOk);
    EXPECT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(frame.loop.timers(), kLoopTimers);
    frame.loop.runFor(40);
    closeAsAHostDoes(view);
    EXPECT_EQ(frame.references, 0) << "the view let its frame and run loop go";
    EXPECT_TRUE(parent.children().empty());
}

// Two instances' views at once (Lumpet and Lumpet Key, whose editor is the
// same), each drag reaching only its own host; one view released while
// still attached takes its window and ticks with it.
TEST_F(Vst3View, TwoInstancesAtOnceAndOneDestroyedWhileOpen)
{
    Handler firstHandler, secondHandler;
    vst3host::Plugin first, second(vst3::kSample32, 44100.0, true);
    first.controller->setComponentHandler(&firstHandler);
    second.controller->setComponentHandler(&secondHandler);
    testhost::HostWindow firstParent(700, 400), secondParent(700, 400);
    Frame firstFrame, secondFrame;
    IPlugView* firstView = makeView(first);
    IPlugView* secondView = makeView(second);
    openAsArdourDoes(*firstView, firstFrame, firstParent);
    openAsArdourDoes(*secondView, secondFrame, secondParent);
    ASSERT_EQ(firstParent.children().size(), 1u);
    ASSERT_EQ(secondParent.children().size(), 1u);
    auto both = [&](int ms) {
        firstFrame.loop.runFor(ms / 2);
        secondFrame.loop.runFor(ms / 2);
    };
    both(80);

    const KnobCentre at = knobCentre(kBaseRes);
    secondParent.drag(secondParent.children()[0], at.x, at.y, 0, -30, 6, [&] { both(20); });
    both(60);
    EXPECT_TRUE(firstHandler.edits.empty());
    ASSERT_FALSE(secondHandler.edits.empty());
    EXPECT_EQ(secondHandler.edits.front().id, static_cast<ParamID>(kBaseRes));

    // Released without removed(): the host's window must not keep ours.
    EXPECT_EQ(secondView->release(), 0u);
    EXPECT_TRUE(secondParent.children().empty());
    EXPECT_EQ(secondFrame.loop.timers(), 0u);
    EXPECT_EQ(secondFrame.loop.fds(), 0u);
    EXPECT_EQ(secondFrame.references, 0);
    both(60);  // the other view ticks on
    EXPECT_EQ(firstParent.children().size(), 1u);
    closeAsAHostDoes(firstView);
}

}  // namespace
