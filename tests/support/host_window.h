// A host's top-level window for the view tests, on the test's own
// connection to the X server (Linux) or on the test's thread (Windows):
// the parent a view is attached to, the plug-in's child found in it, its
// pixels read back, and a user's drag made by the window system's own
// synthetic input (XTest on X11, posted mouse messages on Win32), so that
// the plug-in gets real events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testhost {

struct WindowSize {
    int width = 0;
    int height = 0;
};

class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool valid() const { return handle_ != 0; }
    std::uintptr_t handle() const { return handle_; }
    // The plug-in's windows in this one, oldest first.
    std::vector<std::uintptr_t> children() const;
    WindowSize sizeOf(std::uintptr_t window) const;
    bool isMapped(std::uintptr_t window) const;
    // The pixels of a rectangle of the window as 0x00RRGGBB, rows top to bottom.
    std::vector<std::uint32_t> pixels(std::uintptr_t window, int x, int y, int width, int height) const;

    // Button 1 pressed at (x, y) of `window`, moved by (dx, dy) in `steps`
    // even steps, released; `between()` runs after every event (the host's
    // loop turning), so the plug-in sees them as a user's. On Win32 a move of
    // the system's own to the end may come in among the steps.
    void drag(std::uintptr_t window, int x, int y, int dx, int dy, int steps,
              const std::function<void()>& between);

    // Window-system errors seen in this process (any connection) since the
    // first HostWindow; each one has failed the running test already.
    static int errors();

private:
    std::uintptr_t handle_ = 0;
};

}  // namespace testhost
