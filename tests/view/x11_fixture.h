// A stand-in host for the view's X11 window under an X server of its own
// (tests/support/with-xvfb): its own connection with an error handler that
// fails the test, a top-level parent window, fake input through XTest, and
// the pixels read back from the server.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "view/editor.h"
#include "view/geometry.h"

class X11Host {
public:
    // Where the parent sits on the screen: input is faked in screen
    // coordinates, events arrive in the child's.
    static constexpr int kParentX = 50, kParentY = 40;
    static constexpr int kParentWidth = 1000, kParentHeight = 600;

    X11Host();
    ~X11Host();

    Display* display() const { return dpy; }
    // Mapped, kParentWidth x kParentHeight, all at one place: the newest
    // covers the others, whose pixels the server then no longer keeps.
    // With `argb`, on a depth-32 TrueColor visual (as compositing hosts have).
    Window makeParent(bool argb = false);
    void destroyWindow(Window window);

    // The parent's children, and one window's parent, size and map state.
    std::vector<Window> children(Window parent);
    Window parentOf(Window window);
    Size sizeOf(Window window);
    bool viewable(Window window);

    // Pixels of `window` as 0x00RRGGBB, rows top to bottom; with `alpha`
    // as the server holds them, the alpha bits of a depth-32 window included.
    std::vector<std::uint32_t> pixels(Window window, Size size, bool alpha = false);
    // Paints over it, and with `expose` asks the server for an Expose.
    void scribble(Window window, Size size, bool expose = true);

    // Fake input at the child's coordinates (the child sits at 0,0 of the parent).
    void moveTo(int x, int y);
    void button(unsigned button, bool press);
    void shift(bool press);
    void sync() { XSync(dpy, False); }

    // Calls `step` (a tick) until `done` or `seconds` pass.
    static bool waitFor(const std::function<void()>& step, const std::function<bool()>& done, double seconds = 2.0);

    static int errors;  // X errors seen on any connection but the view's own traps
    // True while the process-wide handler is still the one failing the test
    // (a view leaves none of its own installed).
    static bool handlerIsOurs();

private:
    Display* dpy;
    std::vector<Window> parents;
};

// The editor's own picture of the same state, compared with the window's.
std::vector<std::uint32_t> editorPixels(Editor& editor);
