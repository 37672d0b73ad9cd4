// lumpet-host-drag: finds the view's window inside a real host's window (the
// innermost window of the view's size, no child of its own) and drags one
// knob of it with XTest, as a user's mouse would, so that a host with no
// scripting of its own can be tested end to end.
// Usage: lumpet-host-drag PARAMETER-SYMBOL PIXELS-DOWN [SECONDS-TO-WAIT]
// Prints the window found; exits 1 when none shows in time.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "params/parameters.h"
#include "view/layout.h"
#include "view/view.h"

namespace {

// The innermost window of `size` below `window`, or 0.
Window findView(Display* dpy, Window window, Size size)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = findView(dpy, children[i], size);
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (found == 0 && count == 0) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, window, &a) && a.width == size.width && a.height == size.height &&
            a.map_state == IsViewable) {
            found = window;
        }
    }
    return found;
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: lumpet-host-drag PARAMETER-SYMBOL PIXELS-DOWN [SECONDS-TO-WAIT]\n");
        return 2;
    }
    int parameter = -1;
    for (const ParameterInfo& info : kParameterTable) {
        if (std::strcmp(info.symbol, argv[1]) == 0) {
            parameter = info.index;
        }
    }
    if (parameter < 0) {
        std::fprintf(stderr, "no parameter %s\n", argv[1]);
        return 2;
    }
    const int down = std::atoi(argv[2]);
    const double seconds = argc == 4 ? std::atof(argv[3]) : 10.0;
    Display* dpy = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (dpy == nullptr || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "no X server with XTEST\n");
        return 1;
    }
    const Size size = LumpetView::sizeAt(1.0);
    Window view = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while ((view = findView(dpy, DefaultRootWindow(dpy), size)) == 0 &&
           std::chrono::steady_clock::now() < until) {
        pause(100);
    }
    if (view == 0) {
        std::fprintf(stderr, "no window of %dx%d showed within %g s\n", size.width, size.height, seconds);
        return 1;
    }
    std::printf("view window 0x%lx\n", static_cast<unsigned long>(view));
    pause(500);  // the host's first frames: the view has drawn and takes input

    const KnobLayout& knob = layoutAt(1.0).knobs[parameter];
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, view, DefaultRootWindow(dpy), knob.centreX, knob.centreY, &x, &y, &child);
    const int screen = DefaultScreen(dpy);
    XTestFakeMotionEvent(dpy, screen, x, y, CurrentTime);
    XSync(dpy, False);
    pause(100);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XSync(dpy, False);
    pause(100);
    for (int step = 1; step <= 10; ++step) {
        XTestFakeMotionEvent(dpy, screen, x, y + down * step / 10, CurrentTime);
        XSync(dpy, False);
        pause(50);  // a few of the host's idle calls between moves
    }
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
    pause(200);
    XCloseDisplay(dpy);
    return 0;
}
