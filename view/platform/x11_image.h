// The window's copy of the view's pixels on the X server's side of a blit:
// a shared-memory image (MIT-SHM) where the server can attach it, an
// ordinary XImage sent with XPutImage otherwise. Xlib only; UI thread.
#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <X11/extensions/XShm.h>

#include "view/editor.h"
#include "view/geometry.h"

class X11Image {
public:
    // `allowShm` false always takes the XPutImage path (LUMPET_VIEW_NO_SHM, for tests).
    X11Image(Display* display, Visual* visual, int depth, Size size, bool allowShm);
    ~X11Image();
    X11Image(const X11Image&) = delete;
    X11Image& operator=(const X11Image&) = delete;

    bool valid() const { return image != nullptr; }
    bool sharedMemory() const { return shmAttached; }
    // Copies `changed` of `pixels` in and blits it to the same place of `target`.
    void put(Window target, GC gc, const PixelBuffer& pixels, Rect changed);

private:
    bool makeShared(Visual* visual, int depth, Size size);
    void copyIn(const PixelBuffer& pixels, Rect area);

    Display* display;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmAttached = false;
    bool direct = false;  // the server's format is ours: rows are copied as they are
    // A depth-32 (ARGB) window's alpha bits, set in every pixel: a compositor
    // would show 0 there as transparent.
    std::uint32_t opaque = 0;
};
