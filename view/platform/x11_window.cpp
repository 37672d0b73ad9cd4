// The view's window on X11: a child of the host's window on a Display
// connection of its own, opened and closed by this window on the UI thread.
// Xlib only; never XInitThreads (that is the host's to call, before any
// other Xlib call), and nothing shared with other instances.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "view/platform/scale_override.h"
#include "view/platform/window.h"
#include "view/platform/x11_error_trap.h"
#include "view/platform/x11_image.h"

namespace {

constexpr long kEventMask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | ExposureMask | StructureNotifyMask;

bool shmAllowed()
{
    const char* off = std::getenv("LUMPET_VIEW_NO_SHM");
    return !(off && *off && std::strcmp(off, "0") != 0);
}

class X11Window final : public PlatformWindow {
public:
    X11Window(Display* display_, WindowListener& listener_) : display(display_), listener(listener_) {}

    bool create(Window parent, Size size)
    {
        X11ErrorTrap trap(display);
        XWindowAttributes parentAttributes{};
        if (!XGetWindowAttributes(display, parent, &parentAttributes) || trap.failed()) {
            return false;
        }
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;  // no flash of a background before the first blit
        attributes.event_mask = kEventMask;
        window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(size.width),
                               static_cast<unsigned>(size.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
        gc = XCreateGC(display, window, 0, nullptr);
        XMapWindow(display, window);
        if (trap.failed()) {
            return false;
        }
        visual = parentAttributes.visual;
        depth = parentAttributes.depth;
        this->size = size;
        image = std::make_unique<X11Image>(display, visual, depth, size, shmAllowed());
        return image->valid();
    }

    ~X11Window() override
    {
        {
            // The host may have destroyed its window, and ours with it, first.
            X11ErrorTrap trap(display);
            image.reset();
            if (gc) {
                XFreeGC(display, gc);
            }
            if (window && alive) {
                XDestroyWindow(display, window);
            }
        }
        X11ErrorTrap closing(display, false);  // no sync after: the connection is gone
        XCloseDisplay(display);
    }

    std::uintptr_t handle() const override { return window; }
    int eventFd() const override { return ConnectionNumber(display); }

    void pump() override
    {
        // Read under the trap, handed on outside it: the listener reaches the
        // host's code, which may use Xlib (and its own error handler) itself.
        std::vector<PointerEvent> pointers;
        bool exposed = false;
        {
            X11ErrorTrap trap(display, false);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.xany.window == window) {
                    translate(event, pointers, exposed);
                }
            }
        }
        for (const PointerEvent& pointer : pointers) {
            listener.pointer(pointer);
        }
        if (exposed && alive) {
            listener.exposed();
        }
    }

    void present(const PixelBuffer& pixels, Rect changed) override
    {
        if (alive && image) {
            X11ErrorTrap trap(display, false);  // an error comes back by a later pump's read
            image->put(window, gc, pixels, changed);
        }
    }

    void resize(Size newSize) override
    {
        if (newSize.width <= 0 || newSize.height <= 0 || (newSize.width == size.width && newSize.height == size.height)) {
            return;
        }
        size = newSize;
        X11ErrorTrap trap(display);
        if (alive) {
            XResizeWindow(display, window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        }
        image = std::make_unique<X11Image>(display, visual, depth, size, shmAllowed());
    }

private:
    void translate(const XEvent& event, std::vector<PointerEvent>& pointers, bool& exposed)
    {
        switch (event.type) {
        case Expose:
            exposed = true;
            break;
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& b = event.xbutton;
            const bool fine = (b.state & ShiftMask) != 0;
            const auto time = static_cast<std::uint32_t>(b.time);
            if (b.button == Button1) {
                const PointerKind kind = b.type == ButtonPress ? PointerKind::press : PointerKind::release;
                pointers.push_back(PointerEvent{kind, b.x, b.y, 0, fine, time});
            } else if ((b.button == Button4 || b.button == Button5) && b.type == ButtonPress) {
                // The wheel is buttons 4 (up) and 5 (down); their releases say nothing more.
                pointers.push_back(PointerEvent{PointerKind::wheel, b.x, b.y, b.button == Button4 ? 1 : -1, fine, time});
            }
            break;
        }
        case MotionNotify:
            pointers.push_back(PointerEvent{PointerKind::move, event.xmotion.x, event.xmotion.y, 0,
                                            (event.xmotion.state & ShiftMask) != 0,
                                            static_cast<std::uint32_t>(event.xmotion.time)});
            break;
        case LeaveNotify:
            pointers.push_back(PointerEvent{PointerKind::leave, event.xcrossing.x, event.xcrossing.y, 0,
                                            (event.xcrossing.state & ShiftMask) != 0,
                                            static_cast<std::uint32_t>(event.xcrossing.time)});
            break;
        case DestroyNotify:
            alive = false;
            break;
        default:
            break;
        }
    }

    Display* display;
    WindowListener& listener;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Size size;
    bool alive = true;  // false once the server destroyed the window (with the host's)
    std::unique_ptr<X11Image> image;
};

// "Xft.dpi:\t144" in the resource manager's string, as desktops set it.
double xftDpi(const char* resources)
{
    for (const char* line = resources; line && *line;) {
        if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
            return std::strtod(line + 8, nullptr);
        }
        line = std::strchr(line, '\n');
        line = line ? line + 1 : nullptr;
    }
    return 0.0;
}

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::open(std::uintptr_t parent, Size size, WindowListener& listener)
{
    if (parent == 0 || size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return nullptr;
    }
    auto window = std::make_unique<X11Window>(display, listener);
    if (!window->create(static_cast<Window>(parent), size)) {
        return nullptr;
    }
    return window;
}

double PlatformWindow::systemScale(std::uintptr_t)
{
    if (const double forced = scaleOverride()) {
        return forced;
    }
    double scale = 1.0;
    if (Display* display = XOpenDisplay(nullptr)) {
        const double dpi = xftDpi(XResourceManagerString(display));
        if (usableScale(dpi / 96.0)) {
            scale = dpi / 96.0;
        }
        XCloseDisplay(display);
    }
    return scale;
}
