/*
 * Carries the view's pixels to an X window through one XImage. The constructor tries memory shared
 * with the server first and falls back to rows on the heap; put() then clips the changed area, has
 * copyIn() convert it to the visual's format and sends it. If neither kind of image could be made,
 * image stays null and put() does nothing.
 */
#include "view/platform/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "view/platform/x11_error_trap.h"

namespace {

// The first byte in memory of the number 1 is 1 only on a little-endian machine.
int nativeByteOrder()
{
    const std::uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1 ? LSBFirst : MSBFirst;
}

// One 8-bit channel of 0x00RRGGBB placed under an X visual's mask.
unsigned long toMask(std::uint32_t channel, unsigned long mask)
{
    // An empty mask has no lowest set bit, so the search below would never end properly.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (!((mask >> shift) & 1)) {
        ++shift;
    }
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) {
        ++bits;
    }
    // Keeps the channel's top bits when the mask is narrower than 8. For mask 0xf800 shift is 11
    // and bits is 5, so 0xff becomes 31 and lands as 0xf800.
    const unsigned long value = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return (value << shift) & mask;
}

}  // namespace

X11Image::X11Image(Display* display_, Visual* visual, int depth, Size size, bool allowShm)
    : display(display_)
{
    if (size.width <= 0 || size.height <= 0) {
        return;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // A failed makeShared() leaves image null and shm cleared, so the fallback starts afresh.
    if (!(allowShm && XShmQueryVersion(display, &major, &minor, &pixmaps) && makeShared(visual, depth, size))) {
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), 32, 0);
        if (image) {
            if (image->bits_per_pixel == 32) {
                image->byte_order = nativeByteOrder();  // XPutImage swaps for the server
            }
            // Allocated only now because Xlib works out bytes_per_line in XCreateImage. It has to
            // come from the C heap, since XDestroyImage frees it.
            image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(size.height)));
            if (!image->data) {
                XDestroyImage(image);
                image = nullptr;
            }
        }
    }
    if (image) {
        if (depth == 32) {
            // The bits no colour mask covers, set in each pixel so that a compositor doesn't show
            // the window as see-through. With the usual 8-bit masks this is 0xff000000.
            opaque = static_cast<std::uint32_t>(~(image->red_mask | image->green_mask | image->blue_mask));
        }
        // True when the view's 0x00RRGGBB words already are the image's pixels, so copyIn() can
        // skip the conversion by mask.
        direct = image->bits_per_pixel == 32 && image->byte_order == nativeByteOrder() &&
                 image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff;
    }
}

// Returns true only when both this process and the server have the segment attached; on any
// failure it undoes the steps already taken.
bool X11Image::makeShared(Visual* visual, int depth, Size size)
{
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                            static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    if (!image) {
        return false;
    }
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(size.height), IPC_CREAT | 0600);
    if (shm.shmid >= 0) {
        shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
            image->data = shm.shmaddr;
            shm.readOnly = False;
            // A server on another machine (or one that may not reach our
            // segment) refuses the attach with an error, not a status.
            X11ErrorTrap trap(display);
            XShmAttach(display, &shm);
            // failed() waits for the server, so the attach is settled before the segment is marked
            // for removal below.
            shmAttached = !trap.failed();
        } else {
            shm.shmaddr = nullptr;
        }
        // Marked for removal now: it goes once the server and we detach,
        // even if this process ends without closing the view.
        shmctl(shm.shmid, IPC_RMID, nullptr);
    }
    if (!shmAttached) {
        if (shm.shmaddr) {
            shmdt(shm.shmaddr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        shm = XShmSegmentInfo{};
    }
    return shmAttached;
}

X11Image::~X11Image()
{
    if (!image) {
        return;
    }
    if (shmAttached) {
        XShmDetach(display, &shm);
        XSync(display, False);  // the server lets go before the memory does
        shmdt(shm.shmaddr);
        image->data = nullptr;
    }
    XDestroyImage(image);  // frees the XPutImage path's own rows
}

// Copies area to the same place in the image. It checks no bounds: put() must have clipped area to
// both. Rows are found separately on each side, as the image's may be padded.
void X11Image::copyIn(const PixelBuffer& pixels, Rect area)
{
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint32_t* from = pixels.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + area.x;
        if (direct) {
            char* to = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line) + static_cast<size_t>(area.x) * 4;
            if (opaque == 0) {
                std::memcpy(to, from, static_cast<size_t>(area.width) * 4);
                continue;
            }
            for (int x = 0; x < area.width; ++x) {
                const std::uint32_t p = from[x] | opaque;
                std::memcpy(to + static_cast<size_t>(x) * 4, &p, 4);
            }
            continue;
        }
        // The slow path for other depths, masks or byte orders: XPutPixel stores each value in the
        // image's own layout.
        for (int x = 0; x < area.width; ++x) {
            const std::uint32_t p = from[x];
            XPutPixel(image, area.x + x, y,
                      toMask((p >> 16) & 0xff, image->red_mask) | toMask((p >> 8) & 0xff, image->green_mask) |
                          toMask(p & 0xff, image->blue_mask) | opaque);
        }
    }
}

void X11Image::put(Window target, GC gc, const PixelBuffer& pixels, Rect changed)
{
    if (!image) {
        return;
    }
    // Only what both the buffer and the image hold (they differ for a tick
    // while a new size is taken).
    const Rect inside = Rect{0, 0, pixels.width < image->width ? pixels.width : image->width,
                             pixels.height < image->height ? pixels.height : image->height};
    // With a buffer 640 wide and an image 800 wide, a change at x = 600 of width 100 is cut to 40.
    int left = changed.x > 0 ? changed.x : 0;
    int top = changed.y > 0 ? changed.y : 0;
    int right = changed.x + changed.width < inside.width ? changed.x + changed.width : inside.width;
    int bottom = changed.y + changed.height < inside.height ? changed.y + changed.height : inside.height;
    // The size check matters because copyIn() indexes the pixels by width and height alone.
    if (right <= left || bottom <= top || pixels.pixels.size() < static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height)) {
        return;
    }
    const Rect area{left, top, right - left, bottom - top};
    copyIn(pixels, area);
    if (shmAttached) {
        // False asks for no completion event, which is why the XSync below does the waiting.
        XShmPutImage(display, target, gc, image, area.x, area.y, area.x, area.y,
                     static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), False);
        XSync(display, False);  // the server has read the segment before we write it again
    } else {
        XPutImage(display, target, gc, image, area.x, area.y, area.x, area.y,
                  static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
        // XPutImage has already taken its own copy of the rows, so sending the request is enough
        // and no answer is awaited.
        XFlush(display);
    }
}
