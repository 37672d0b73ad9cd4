// The one seam between the view and a window system (X11 or Win32): a child
// window of the host's, its events, and a blit of the view's pixels. The
// platform files never draw; nothing above them calls Xlib or Win32.
#pragma once

#include <cstdint>
#include <memory>

#include "view/editor.h"
#include "view/geometry.h"

// What the window reports, on the UI thread, from inside pump() (X11) or the
// window's own message handling (Win32).
class WindowListener {
public:
    virtual void pointer(const PointerEvent& event) = 0;
    virtual void exposed() = 0;  // the system lost the window's pixels: blit them again
    virtual void timer() = 0;    // Win32 only: the window's own ~60 Hz timer
protected:
    ~WindowListener() = default;
};

class PlatformWindow {
public:
    // A child window of `parent` (an X11 Window ID, or an HWND) of `size`
    // pixels, with its own display connection on X11; null when it cannot
    // be made. UI thread.
    static std::unique_ptr<PlatformWindow> open(std::uintptr_t parent, Size size,
                                                WindowListener& listener);
    virtual ~PlatformWindow() = default;  // closes the window and its connection

    virtual std::uintptr_t handle() const = 0;  // the child's Window ID or HWND
    virtual int eventFd() const = 0;            // the X connection's fd; -1 on Windows
    virtual void pump() = 0;                    // X11: handles every pending event
    virtual void present(const PixelBuffer& pixels, Rect changed) = 0;
    virtual void resize(Size size) = 0;

    // The scale the system suggests where the host gives none (Xft.dpi / 96,
    // the monitor's on Windows); LUMPET_VIEW_SCALE overrides it for tests.
    static double systemScale(std::uintptr_t parent);
};
