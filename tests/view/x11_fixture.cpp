// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "tests/view/x11_fixture.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

// Drives a real X server as a host would, over a connection separate from the view's. The
// constructor connects and installs an error handler, which applies to the whole process, so the
// error count is static and carries over from one host object to the next. Methods that change the
// server's state end with XSync, so the server has handled the request, and any error has reached
// the handler, before the test goes on. Reads such as the pixels or the window tree wait for the
// server's reply by nature.
int X11Host::errors = 0;

namespace {
// Xlib calls this when an error arrives, which may be well after the request that caused it; the
// request codes and resource id in the message help to find that request.
int failOnError(Display* display, XErrorEvent* error)
{
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    ADD_FAILURE() << "X error: " << text << " (request " << int(error->request_code) << "."
                  << int(error->minor_code) << ", resource " << error->resourceid << ")";
    ++X11Host::errors;
    return 0;
}
}  // namespace

bool X11Host::handlerIsOurs()
{
    // Xlib tells the current handler only by replacing it, so this installs ours and looks at what
    // it displaced. After a false result ours is back in place, and a second call returns true.
    const XErrorHandler installed = XSetErrorHandler(failOnError);
    return installed == failOnError;
}

X11Host::X11Host() : dpy(XOpenDisplay(nullptr))
{
    if (!dpy) {
        ADD_FAILURE() << "no X server (run under tests/support/with-xvfb)";
        // A failure recorded in a constructor does not stop it, and every later call needs the
        // connection, so the process ends here.
        std::abort();
    }
    XSetErrorHandler(failOnError);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        ADD_FAILURE() << "the X server has no XTEST";
        std::abort();
    }
}

X11Host::~X11Host()
{
    // Only windows still listed are destroyed; destroyWindow takes its own off the list, as
    // destroying one twice would raise BadWindow and fail the test.
    for (Window parent : parents) {
        XDestroyWindow(dpy, parent);
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
}

Window X11Host::makeParent(bool argb)
{
    const int screen = DefaultScreen(dpy);
    Window parent = 0;
    XVisualInfo info{};
    if (argb) {
        if (!XMatchVisualInfo(dpy, screen, 32, TrueColor, &info)) {
            ADD_FAILURE() << "the X server has no depth-32 visual";
            return 0;
        }
        XSetWindowAttributes attributes{};
        // A window whose depth differs from its parent's needs a colormap of its own visual and an
        // explicit border pixel; inheriting them from the root gives BadMatch.
        attributes.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), info.visual, AllocNone);
        parent = XCreateWindow(dpy, RootWindow(dpy, screen), kParentX, kParentY, kParentWidth, kParentHeight, 0, 32,
                               InputOutput, info.visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    } else {
        parent = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), kParentX, kParentY, kParentWidth, kParentHeight, 0,
                                     BlackPixel(dpy, screen), BlackPixel(dpy, screen));
    }
    XMapWindow(dpy, parent);
    // The view uses this window from another connection, so the server must have created it before
    // the id is handed out.
    XSync(dpy, False);
    parents.push_back(parent);
    return parent;
}

void X11Host::destroyWindow(Window window)
{
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
    for (auto it = parents.begin(); it != parents.end(); ++it) {
        if (*it == window) {
            parents.erase(it);
            break;
        }
    }
}

std::vector<Window> X11Host::children(Window parent)
{
    Window root = 0, up = 0, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(dpy, parent, &root, &up, &list, &count)) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

Window X11Host::parentOf(Window window)
{
    Window root = 0, up = 0, *list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &root, &up, &list, &count)) {
        return 0;
    }
    if (list) {
        XFree(list);
    }
    return up;
}

Size X11Host::sizeOf(Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy, window, &attributes);
    return Size{attributes.width, attributes.height};
}

bool X11Host::viewable(Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy, window, &attributes);
    return attributes.map_state == IsViewable;
}

std::vector<std::uint32_t> X11Host::pixels(Window window, Size size, bool alpha)
{
    std::vector<std::uint32_t> result;
    // The server refuses with BadMatch if the window is not viewable or the rectangle reaches off
    // the screen.
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (!image) {
        ADD_FAILURE() << "XGetImage failed";
        return result;
    }
    result.reserve(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Without alpha the top byte is dropped: 0xff102030 becomes 0x00102030.
            result.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & (alpha ? 0xffffffffu : 0xffffffu));
        }
    }
    XDestroyImage(image);
    return result;
}

void X11Host::scribble(Window window, Size size, bool expose)
{
    const GC gc = XCreateGC(dpy, window, 0, nullptr);
    XSetForeground(dpy, gc, 0x00ff00ff);
    XFillRectangle(dpy, window, gc, 0, 0, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    XFreeGC(dpy, gc);
    if (expose) {
        XClearArea(dpy, window, 0, 0, 0, 0, True);  // no background: only the Expose
    }
    XSync(dpy, False);
}

void X11Host::moveTo(int x, int y)
{
    // The parent has no border, so (10, 30) in the child is (60, 70) on the screen. The last
    // argument is a delay, and CurrentTime is 0: no delay.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), kParentX + x, kParentY + y, CurrentTime);
    XSync(dpy, False);
}

void X11Host::button(unsigned number, bool press)
{
    XTestFakeButtonEvent(dpy, number, press ? True : False, CurrentTime);
    XSync(dpy, False);
}

void X11Host::shift(bool press)
{
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Shift_L), press ? True : False, CurrentTime);
    XSync(dpy, False);
}

// The step runs before each check, with 5 ms between rounds. A condition that stays false makes
// this a plain wait that keeps ticking for the given time.
bool X11Host::waitFor(const std::function<void()>& step, const std::function<bool()>& done, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        step();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<std::uint32_t> editorPixels(Editor& editor)
{
    // The buffer is brought up to date by rendering first; the result is a copy, so later renders
    // leave it alone.
    editor.render();
    const PixelBuffer& buffer = editor.pixels();
    return std::vector<std::uint32_t>(buffer.pixels.begin(), buffer.pixels.end());
}
