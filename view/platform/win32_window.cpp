// The view's window on Win32: a child of the host's HWND that blits the
// view's pixels as a DIB and ticks itself with a timer, since the host's
// message loop is the only loop there is. Everything runs on the thread that
// opened the window (the host's UI thread), inside its message dispatch.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "view/platform/scale_override.h"
#include "view/platform/window.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 16;  // about 60 Hz

// Not in every Windows this runs on (nor in old mingw import libraries):
// looked up, and done without where missing.
using SetThreadDpiContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetWindowDpiContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

template <typename F>
F user32(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The module this code is linked into (the plug-in's DLL, not the host's exe).
HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&thisModule), &module);
    return module;
}

// One window class per loaded module, named after the module's address so
// that two plug-in DLLs of ours (or two copies of one) never share a class
// whose window procedure lives in the other. Registered by the first open
// window, unregistered when the last one has gone (the host may unload the
// DLL then). UI thread only.
class WindowClass {
public:
    static const char* acquire(WNDPROC procedure)
    {
        if (users == 0) {
            std::snprintf(name, sizeof name, "LumpetView%p", static_cast<void*>(thisModule()));
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = procedure;
            wc.hInstance = thisModule();
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = name;
            if (!RegisterClassExA(&wc)) {
                return nullptr;
            }
        }
        ++users;
        return name;
    }

    static void release()
    {
        if (users > 0 && --users == 0) {
            UnregisterClassA(name, thisModule());
        }
    }

private:
    static inline int users = 0;
    static inline char name[48] = {};
};

class Win32Window final : public PlatformWindow {
public:
    explicit Win32Window(WindowListener& listener_) : listener(listener_) {}

    bool create(HWND parent, Size size_)
    {
        const char* className = WindowClass::acquire(&Win32Window::procedure);
        if (!className) {
            return false;
        }
        registered = true;
        size = size_;
        // The child takes the parent's DPI awareness: set for this thread only
        // while the window is made, and put back. Never the process-wide call,
        // which would change the whole host.
        const auto setThread = user32<SetThreadDpiContext>("SetThreadDpiAwarenessContext");
        const auto ofWindow = user32<GetWindowDpiContext>("GetWindowDpiAwarenessContext");
        DPI_AWARENESS_CONTEXT previous = nullptr;
        if (setThread && ofWindow) {
            previous = setThread(ofWindow(parent));
        }
        hwnd = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, size.width,
                               size.height, parent, nullptr, thisModule(), this);
        if (previous) {
            setThread(previous);
        }
        if (!hwnd) {
            return false;
        }
        SetTimer(hwnd, kTimerId, kTimerMs, nullptr);
        return true;
    }

    ~Win32Window() override
    {
        if (hwnd) {  // not when the host destroyed its window, and ours with it, first
            DestroyWindow(hwnd);
        }
        if (registered) {
            WindowClass::release();
        }
    }

    std::uintptr_t handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd); }
    int eventFd() const override { return -1; }
    void pump() override {}  // the host's message loop delivers everything

    void present(const PixelBuffer& pixels, Rect changed) override
    {
        if (!hwnd) {
            return;
        }
        if (HDC dc = GetDC(hwnd)) {
            blit(dc, pixels, changed);
            ReleaseDC(hwnd, dc);
        }
    }

    void resize(Size newSize) override
    {
        if (hwnd && newSize.width > 0 && newSize.height > 0) {
            size = newSize;
            SetWindowPos(hwnd, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

private:
    // The changed rows only, as a top-down DIB of the buffer's width: our
    // 0x00RRGGBB words are the DIB's blue, green, red bytes in memory.
    static void blit(HDC dc, const PixelBuffer& pixels, Rect changed)
    {
        const int left = changed.x > 0 ? changed.x : 0;
        const int top = changed.y > 0 ? changed.y : 0;
        const int right = changed.x + changed.width < pixels.width ? changed.x + changed.width : pixels.width;
        const int bottom = changed.y + changed.height < pixels.height ? changed.y + changed.height : pixels.height;
        if (right <= left || bottom <= top ||
            pixels.pixels.size() < static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height)) {
            return;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = pixels.width;
        info.bmiHeader.biHeight = -(bottom - top);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const std::uint32_t* rows = pixels.pixels.data() + static_cast<size_t>(top) * static_cast<size_t>(pixels.width);
        SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(right - left), static_cast<DWORD>(bottom - top), left, 0, 0,
                          static_cast<UINT>(bottom - top), rows, &info, DIB_RGB_COLORS);
    }

    void mouse(PointerKind kind, LPARAM lParam, bool fine, int wheelSteps = 0)
    {
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        listener.pointer(PointerEvent{kind, static_cast<int>(at.x), static_cast<int>(at.y), wheelSteps, fine,
                                      static_cast<std::uint32_t>(GetMessageTime())});
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        const bool shift = (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            listener.exposed();
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the blit covers every pixel: no flash of a background first
        case WM_TIMER:
            if (wParam == kTimerId) {
                listener.timer();
            }
            return 0;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);  // the drag goes on outside the window
            mouse(PointerKind::press, lParam, shift);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            mouse(PointerKind::release, lParam, shift);
            return 0;
        case WM_MOUSEMOVE:
            if (!tracking) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
                tracking = TrackMouseEvent(&track) != FALSE;
            }
            mouse(PointerKind::move, lParam, shift);
            return 0;
        case WM_MOUSELEAVE:
            tracking = false;
            listener.pointer(PointerEvent{PointerKind::leave, -1, -1, 0, false,
                                          static_cast<std::uint32_t>(GetMessageTime())});
            return 0;
        case WM_MOUSEWHEEL: {
            // In screen coordinates, unlike the other mouse messages.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(hwnd, &at);
            wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
            const int steps = wheelRest / WHEEL_DELTA;  // a fine-grained wheel adds up to whole steps
            wheelRest -= steps * WHEEL_DELTA;
            if (steps != 0) {
                listener.pointer(PointerEvent{PointerKind::wheel, static_cast<int>(at.x), static_cast<int>(at.y),
                                              steps, shift, static_cast<std::uint32_t>(GetMessageTime())});
            }
            return 0;
        }
        case WM_DESTROY:
            KillTimer(hwnd, kTimerId);
            hwnd = nullptr;
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            self->hwnd = window;
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        return self && self->hwnd == window ? self->handle(message, wParam, lParam)
                                            : DefWindowProcA(window, message, wParam, lParam);
    }

    WindowListener& listener;
    HWND hwnd = nullptr;
    Size size;
    bool registered = false;
    bool tracking = false;
    int wheelRest = 0;
};

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::open(std::uintptr_t parent, Size size, WindowListener& listener)
{
    const HWND parentWindow = reinterpret_cast<HWND>(parent);
    if (!parentWindow || !IsWindow(parentWindow) || size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    auto window = std::make_unique<Win32Window>(listener);
    if (!window->create(parentWindow, size)) {
        return nullptr;
    }
    return window;
}

double PlatformWindow::systemScale(std::uintptr_t parent)
{
    if (const double forced = scaleOverride()) {
        return forced;
    }
    // The parent's DPI is the monitor's only when the host is DPI-aware; an
    // unaware host gets 96 here and Windows scales its windows itself.
    const auto dpiForWindow = user32<GetDpiForWindowFn>("GetDpiForWindow");
    UINT dpi = 0;
    if (dpiForWindow && parent) {
        dpi = dpiForWindow(reinterpret_cast<HWND>(parent));
    }
    if (dpi == 0) {
        if (HDC screen = GetDC(nullptr)) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    const double scale = dpi / 96.0;
    return usableScale(scale) ? scale : 1.0;
}
