// The view's X11 window under a real X server: events as the server sends
// them, both blit paths, and the whole view as a host opens it.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/view/test_pattern.h"
#include "tests/view/x11_fixture.h"
#include "view/platform/window.h"
#include "view/platform/x11_image.h"
#include "view/view.h"

namespace {

struct RecordingListener final : WindowListener {
    std::vector<PointerEvent> events;
    int exposes = 0;
    PlatformWindow* window = nullptr;
    const PixelBuffer* shown = nullptr;
    void pointer(const PointerEvent& event) override { events.push_back(event); }
    void exposed() override
    {
        ++exposes;
        if (window && shown) {
            window->present(*shown, Rect{0, 0, shown->width, shown->height});
        }
    }
    void timer() override {}
};

// The view's connection and the host's are not ordered with each other: a
// blit sent (and flushed, not synced) shows once the server has got to it.
bool showsSoon(X11Host& host, Window window, Size size, const std::vector<std::uint32_t>& want)
{
    return X11Host::waitFor([] {}, [&] { return host.pixels(window, size) == want; });
}

class X11Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(X11Host::errors, 0);
        EXPECT_TRUE(X11Host::handlerIsOurs()) << "a view left an X error handler of its own installed";
    }
    X11Host host;
};

// Each action, and the events it must give at the child's coordinates.
TEST_F(X11Test, PointerEventsArriveAsTheServerSendsThem)
{
    const Window parent = host.makeParent();
    RecordingListener listener;
    auto window = PlatformWindow::open(parent, Size{320, 200}, listener);
    ASSERT_TRUE(window);
    host.sync();
    struct Step {
        std::function<void()> act;
        std::vector<PointerEvent> expected;
    };
    const std::vector<Step> steps = {
        {[&] { host.moveTo(100, 120); }, {{PointerKind::move, 100, 120, 0, false, 0}}},
        {[&] { host.button(1, true); }, {{PointerKind::press, 100, 120, 0, false, 0}}},
        {[&] { host.moveTo(100, 90); }, {{PointerKind::move, 100, 90, 0, false, 0}}},
        {[&] { host.shift(true); host.moveTo(101, 80); }, {{PointerKind::move, 101, 80, 0, true, 0}}},
        {[&] { host.button(1, false); host.shift(false); }, {{PointerKind::release, 101, 80, 0, true, 0}}},
        // The wheel: buttons 4 and 5, a step each press, nothing on release.
        {[&] { host.button(4, true); host.button(4, false); }, {{PointerKind::wheel, 101, 80, 1, false, 0}}},
        {[&] { host.button(5, true); host.button(5, false); }, {{PointerKind::wheel, 101, 80, -1, false, 0}}},
        // Buttons 2 and 3 are no edit.
        {[&] { host.button(3, true); host.button(3, false); host.moveTo(102, 80); },
         {{PointerKind::move, 102, 80, 0, false, 0}}},
        {[&] { host.moveTo(600, 400); }, {{PointerKind::leave, 600, 400, 0, false, 0}}},
    };
    std::uint32_t lastTime = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        listener.events.clear();
        steps[i].act();
        // What a host's run loop waits on: the connection's fd wakes it.
        pollfd ready{window->eventFd(), POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 2000), 1) << "the event fd did not become readable";
        const size_t want = steps[i].expected.size();
        ASSERT_TRUE(X11Host::waitFor([&] { window->pump(); }, [&] { return listener.events.size() >= want; }));
        // Nothing more arrives for the step (the server sends a step's events together).
        X11Host::waitFor([&] { window->pump(); }, [&] { return false; }, 0.05);
        ASSERT_EQ(listener.events.size(), want);
        for (size_t e = 0; e < want; ++e) {
            const PointerEvent& got = listener.events[e];
            const PointerEvent& expected = steps[i].expected[e];
            EXPECT_EQ(int(got.kind), int(expected.kind));
            EXPECT_EQ(got.x, expected.x);
            EXPECT_EQ(got.y, expected.y);
            EXPECT_EQ(got.wheelSteps, expected.wheelSteps);
            EXPECT_EQ(got.fine, expected.fine);
            EXPECT_GE(got.timeMs, lastTime);  // the server's clock, not ours
            lastTime = got.timeMs;
        }
    }
    EXPECT_GT(lastTime, 0u);
}

// The desktop's Xft.dpi as the server holds it (read when a connection opens),
// and LUMPET_VIEW_SCALE over it when that is a usable factor.
TEST_F(X11Test, SystemScaleFromXftDpiOrTheOverride)
{
    struct Case {
        const char* resources;
        const char* forced;
        double expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1.0},
        {"Xft.dpi:\t144\n", nullptr, 1.5},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, 2.0},
        {"Xft.dpi:\t9600\n", nullptr, 1.0},  // nonsense: 100 %
        {"Xft.dpi:\t144\n", "2", 2.0},
        {"Xft.dpi:\t144\n", "0", 1.5},
        {nullptr, "1.25", 1.25},
    };
    Display* dpy = host.display();
    const Window root = DefaultRootWindow(dpy);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resources ? c.resources : "(none)") + " / " + (c.forced ? c.forced : "(none)"));
        if (c.resources) {
            XChangeProperty(dpy, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.resources), static_cast<int>(std::strlen(c.resources)));
        } else {
            XDeleteProperty(dpy, root, XA_RESOURCE_MANAGER);
        }
        host.sync();
        if (c.forced) {
            setenv("LUMPET_VIEW_SCALE", c.forced, 1);
        } else {
            unsetenv("LUMPET_VIEW_SCALE");
        }
        EXPECT_DOUBLE_EQ(PlatformWindow::systemScale(root), c.expected);
    }
    unsetenv("LUMPET_VIEW_SCALE");
    XDeleteProperty(dpy, root, XA_RESOURCE_MANAGER);
    host.sync();
}

// Shared memory where the server has it, XPutImage where it is switched off:
// a whole blit, a part of one, and an Expose answered from the buffer.
class X11Blit : public X11Test, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) {
            unsetenv("LUMPET_VIEW_NO_SHM");
            ASSERT_TRUE(XShmQueryExtension(host.display())) << "this server has no MIT-SHM: the path is not tested";
        } else {
            setenv("LUMPET_VIEW_NO_SHM", "1", 1);
        }
    }
    void TearDown() override
    {
        unsetenv("LUMPET_VIEW_NO_SHM");
        X11Test::TearDown();
    }
};

TEST_P(X11Blit, TheServerShowsWhatWasPresented)
{
    const Window parent = host.makeParent();
    const Size size{300, 180};
    RecordingListener listener;
    auto window = PlatformWindow::open(parent, size, listener);
    ASSERT_TRUE(window);
    const Window child = static_cast<Window>(window->handle());

    // The path asked for is the one taken.
    {
        const int screen = DefaultScreen(host.display());
        X11Image image(host.display(), DefaultVisual(host.display(), screen), DefaultDepth(host.display(), screen), size,
                       GetParam());
        ASSERT_TRUE(image.valid());
        EXPECT_EQ(image.sharedMemory(), GetParam());
    }

    const PixelBuffer first = pattern(size, 0);
    window->present(first, Rect{0, 0, size.width, size.height});
    EXPECT_TRUE(showsSoon(host, child, size, first.pixels));

    // Only the changed rectangle goes up (clipped to the window).
    const PixelBuffer second = pattern(size, 99);
    const Rect part{200, 100, 200, 200};
    window->present(second, part);
    EXPECT_TRUE(showsSoon(host, child, size, overlaid(first, second, part)));

    // Another client paints over the window: the Expose brings our pixels back.
    listener.window = window.get();
    listener.shown = &second;
    host.scribble(child, size);
    ASSERT_TRUE(X11Host::waitFor([&] { window->pump(); }, [&] { return listener.exposes > 0; }));
    EXPECT_TRUE(showsSoon(host, child, size, second.pixels));

    // A new size: the window takes it and blits at it.
    const Size bigger{360, 200};
    window->resize(bigger);
    host.sync();
    EXPECT_EQ(host.sizeOf(child).width, bigger.width);
    EXPECT_EQ(host.sizeOf(child).height, bigger.height);
    const PixelBuffer third = pattern(bigger, 5);
    window->present(third, Rect{0, 0, bigger.width, bigger.height});
    EXPECT_TRUE(showsSoon(host, child, bigger, third.pixels));
}

// A host whose window is ARGB (depth 32): our child shares its visual, and
// every pixel goes up opaque, or a compositor would show the view see-through.
TEST_P(X11Blit, AnArgbParentGetsOpaquePixels)
{
    const Window parent = host.makeParent(true);
    ASSERT_TRUE(parent);
    const Size size{200, 120};
    RecordingListener listener;
    auto window = PlatformWindow::open(parent, size, listener);
    ASSERT_TRUE(window);
    const PixelBuffer shown = pattern(size, 17);
    window->present(shown, Rect{0, 0, size.width, size.height});
    std::vector<std::uint32_t> opaque = shown.pixels;
    for (std::uint32_t& p : opaque) {
        p |= 0xff000000u;
    }
    EXPECT_TRUE(X11Host::waitFor([] {}, [&] {
        return host.pixels(static_cast<Window>(window->handle()), size, true) == opaque;
    }));
}

INSTANTIATE_TEST_SUITE_P(Paths, X11Blit, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SharedMemory" : "PutImage"; });

}  // namespace
