// The host window on X11: Xlib on a connection of the test's own, and XTest
// for the pointer.
// GoogleTest before Xlib, whose macros (None, Bool, Status) break its templates.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/host_window.h"

namespace testhost {

namespace {

// Grows by one for each error failOnError receives and is not reset in this file, so a test
// interested in its own errors compares errors() before and after.
int errorCount = 0;

// Any X error in the process, the plug-in's connections included, fails the test.
int failOnError(Display* display, XErrorEvent* error)
{
    // Zero-filled and passed with one byte less than its size, so the text stays terminated even
    // if the message is cut.
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    ++errorCount;
    ADD_FAILURE() << "X error: " << text << " (request " << int(error->request_code) << "."
                  << int(error->minor_code) << ", resource 0x" << std::hex << error->resourceid << ")";
    // Xlib ignores the returned value. Returning at all lets the process go on, where Xlib's
    // default handler would end it.
    return 0;
}

Display* connection()
{
    // Opened on the first call and then shared by every HostWindow in the process. Without a
    // server or XTest the process aborts, so callers need not check for null.
    static Display* display = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened == nullptr) {
            std::fprintf(stderr, "no X display (DISPLAY=%s): run under tests/support/with-xvfb\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            std::abort();
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(opened, &event, &error, &major, &minor)) {
            std::fprintf(stderr, "the X server has no XTest extension\n");
            std::abort();
        }
        // Xlib keeps one error handler per process, not per connection, so code that installs its
        // own later would silence the count.
        XSetErrorHandler(failOnError);
        return opened;
    }();
    return display;
}

}  // namespace

HostWindow::HostWindow(int width, int height)
{
    Display* display = connection();
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x303030;  // not a colour the view draws its panel in
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel, &attributes);
    XMapWindow(display, window);
    // XSync waits until the server has handled the create and map requests. Another connection can
    // then use the window id, and any error has reached failOnError before the constructor
    // returns.
    XSync(display, False);
    handle_ = window;
}

HostWindow::~HostWindow()
{
    // The server destroys subwindows along with their parent, so a child still embedded here goes
    // too. The XSync brings errors out now rather than in a later call.
    if (handle_ != 0) {
        XDestroyWindow(connection(), static_cast<Window>(handle_));
        XSync(connection(), False);
    }
}

std::vector<std::uintptr_t> HostWindow::children() const
{
    Display* display = connection();
    XSync(display, False);
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<std::uintptr_t> found;
    if (XQueryTree(display, static_cast<Window>(handle_), &root, &parent, &list, &count)) {
        // The ids come in stacking order, bottom first. The list is Xlib's own allocation, so it
        // is copied out and then freed.
        found.assign(list, list + count);
        XFree(list);
    }
    return found;
}

WindowSize HostWindow::sizeOf(std::uintptr_t window) const
{
    // Zeroed so that a failed query, for instance on a destroyed window, reads as 0 by 0; the X
    // error itself goes to failOnError.
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection(), static_cast<Window>(window), &attributes);
    return WindowSize{attributes.width, attributes.height};
}

bool HostWindow::isMapped(std::uintptr_t window) const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection(), static_cast<Window>(window), &attributes);
    // IsViewable also needs every ancestor to be mapped: a mapped child in an unmapped parent
    // gives false.
    return attributes.map_state == IsViewable;
}

std::vector<std::uint32_t> HostWindow::pixels(std::uintptr_t window, int x, int y, int width, int height) const
{
    std::vector<std::uint32_t> out;
    // The server refuses a window that is not viewable or a rectangle reaching outside it. That
    // gives null here, and the X error is counted as well.
    XImage* image = XGetImage(connection(), static_cast<Window>(window), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        ADD_FAILURE() << "XGetImage failed";
        return out;
    }
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Row by row from the top: with width 4, the pixel at column 1 of row 2 is element 9.
            // The mask drops whatever lies above the low 24 bits.
            out.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return out;
}

void HostWindow::drag(std::uintptr_t window, int x, int y, int dx, int dy, int steps,
                      const std::function<void()>& between)
{
    Display* display = connection();
    Window child = 0;
    int rootX = 0, rootY = 0;
    // XTest moves the real pointer in root coordinates, so the window-relative start is translated
    // once. A window that moves during the drag is not followed.
    XTranslateCoordinates(display, static_cast<Window>(window), DefaultRootWindow(display), x, y, &rootX,
                          &rootY, &child);
    // Each event is flushed to the server before between() runs, so the callback can let the
    // receiver react before the next one. It runs steps + 3 times and must not be empty.
    auto send = [&] {
        XFlush(display);
        between();
    };
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    send();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    send();
    for (int step = 1; step <= steps; ++step) {
        // Offsets are taken from the start, so rounding does not add up: dx 10 in 3 steps gives 3,
        // 6, 10. With steps at 0 the loop is skipped, and the press and release both happen at the
        // start point.
        XTestFakeMotionEvent(display, -1, rootX + dx * step / steps, rootY + dy * step / steps, CurrentTime);
        send();
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    send();
}

int HostWindow::errors()
{
    return errorCount;
}

}  // namespace testhost
