// The view's Win32 window as a host opens it (under wine here): a child of
// the host's window at the view's size, ticking itself through the host's
// message loop, mouse messages reaching the host as one gesture, the
// thread's DPI awareness given back, and its window class gone with the
// last view, also when the host destroyed its window first.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "tests/view/recording_host.h"
#include "tests/view/test_pattern.h"
#include "view/platform/window.h"
#include "view/view.h"

namespace {

HWND makeParent()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TestHostWindow";
        registered = RegisterClassA(&wc) != 0;
    }
    // Away from the screen's corner: screen and client coordinates differ a lot.
    return CreateWindowExA(0, "TestHostWindow", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 300, 200,
                           900, 500, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The host's message loop for `ms`; counts the timer messages `child` got.
int runLoop(DWORD ms, HWND child = nullptr)
{
    int timers = 0;
    const DWORD until = GetTickCount() + ms;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == child) {
                ++timers;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return timers;
}

// What the window shows, read back through its DC, as 0x00RRGGBB rows.
std::vector<std::uint32_t> shown(HWND window, Size size)
{
    std::vector<std::uint32_t> result(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC dc = GetDC(window);
    const HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, size.width, size.height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    for (size_t i = 0; i < result.size(); ++i) {
        result[i] = words[i] & 0xffffffu;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return result;
}

// Runs the host's loop until the window shows `want`, for at most two seconds.
bool showsSoon(HWND window, Size size, const std::vector<std::uint32_t>& want)
{
    for (int i = 0; i < 100; ++i) {
        if (shown(window, size) == want) {
            return true;
        }
        runLoop(20);
    }
    return false;
}

struct QuietListener final : WindowListener {
    void pointer(const PointerEvent&) override {}
    void exposed() override {}
    void timer() override {}
};

bool classRegistered(const char* name)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc) != FALSE;
}

// The DIB blit: colours and rows the right way round, and a changed
// rectangle put at its place (clipped to the buffer).
TEST(Win32View, TheWindowShowsWhatWasPresented)
{
    const HWND parent = makeParent();
    ASSERT_TRUE(parent);
    const Size size{300, 180};
    QuietListener listener;
    auto window = PlatformWindow::open(reinterpret_cast<std::uintptr_t>(parent), size, listener);
    ASSERT_TRUE(window);
    const HWND child = reinterpret_cast<HWND>(window->handle());
    runLoop(50);
    const PixelBuffer first = pattern(size, 0);
    window->present(first, Rect{0, 0, size.width, size.height});
    EXPECT_TRUE(showsSoon(child, size, first.pixels));

    const PixelBuffer second = pattern(size, 99);
    const Rect part{200, 100, 200, 200};
    window->present(second, part);
    EXPECT_TRUE(showsSoon(child, size, overlaid(first, second, part)));
    window.reset();
    EXPECT_FALSE(IsWindow(child));
    DestroyWindow(parent);
}

TEST(Win32View, OpensAsAChildTicksAndTakesADrag)
{
    const HWND parent = makeParent();
    ASSERT_TRUE(parent);
    RecordingHost edits;
    LumpetView view(edits, 1.0);
    using GetThreadContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using SameContexts = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    const auto threadContext =
        reinterpret_cast<GetThreadContext>(reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto same =
        reinterpret_cast<SameContexts>(reinterpret_cast<void*>(GetProcAddress(user32, "AreDpiAwarenessContextsEqual")));
    ASSERT_TRUE(threadContext && same) << "no per-thread DPI awareness here: that path is not tested";
    const DPI_AWARENESS_CONTEXT before = threadContext();
    const BOOL processAware = IsProcessDPIAware();

    ASSERT_TRUE(view.open(reinterpret_cast<std::uintptr_t>(parent)));
    EXPECT_TRUE(same(threadContext(), before)) << "the thread's DPI awareness was not put back";
    EXPECT_EQ(IsProcessDPIAware(), processAware) << "the view changed the process's DPI awareness";
    EXPECT_EQ(view.eventFd(), -1);
    const HWND child = reinterpret_cast<HWND>(view.window());
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(IsWindowVisible(child));
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, LumpetView::sizeAt(1.0).width);
    EXPECT_EQ(client.bottom, LumpetView::sizeAt(1.0).height);

    // Its own timer, about 60 Hz: in half a second well over ten ticks.
    const int ticks = runLoop(500, child);
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 40);

    // The editor's pixels on the screen, and a host's value at the next ticks.
    RecordingHost referenceEdits;
    Editor reference(referenceEdits, 1.0);
    const Size size = view.size();
    reference.render();
    EXPECT_TRUE(showsSoon(child, size, reference.pixels().pixels));
    view.hostValue(kBaseFrq, 0.25f);
    reference.hostValue(kBaseFrq, 0.25f);
    reference.render();
    EXPECT_TRUE(showsSoon(child, size, reference.pixels().pixels)) << "a host's value is not redrawn";
    EXPECT_TRUE(edits.calls.empty()) << "a host's value was reported back";

    // A drag as the system sends it, and the editor fed the same events.
    int x = 0, y = 0;
    ASSERT_TRUE(findControl(x, y)) << "no point of the layout edits a parameter by dragging";
    const DWORD time = GetTickCount();
    reference.pointer({PointerKind::press, x, y, 0, false, time});
    for (int step = 1; step <= 4; ++step) {
        reference.pointer({PointerKind::move, x, y - 6 * step, 0, false, time});
    }
    reference.pointer({PointerKind::release, x, y - 24, 0, false, time});
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int step = 1; step <= 4; ++step) {
        PostMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - 6 * step));
    }
    PostMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(x, y - 24));
    runLoop(100);
    ASSERT_GE(edits.calls.size(), 3u);
    EXPECT_EQ(edits.calls.front().kind, 'b');
    EXPECT_EQ(edits.calls.back().kind, 'e');
    EXPECT_EQ(edits.calls, referenceEdits.calls);

    // Shift held: a finer step (later than a double click's interval).
    runLoop(600);
    edits.calls.clear();
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x, y));
    PostMessageA(child, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x, y - 20));
    PostMessageA(child, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(x, y - 20));
    runLoop(50);
    ASSERT_EQ(edits.calls.size(), 3u);
    EXPECT_GT(edits.calls[1].value, referenceEdits.calls[referenceEdits.calls.size() - 2].value);
    EXPECT_LT(edits.calls[1].value - referenceEdits.calls[referenceEdits.calls.size() - 2].value, 0.02f);
    reference.pointer({PointerKind::press, x, y, 0, true, time + 1000});
    reference.pointer({PointerKind::move, x, y - 20, 0, true, time + 1000});
    reference.pointer({PointerKind::release, x, y - 20, 0, true, time + 1000});

    // Two quick clicks: a reset to the default, from the messages' times.
    runLoop(600);
    edits.calls.clear();
    referenceEdits.calls.clear();
    for (int i = 0; i < 2; ++i) {
        PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        reference.pointer({PointerKind::press, x, y, 0, false, time + 2000 + 10u * i});
        reference.pointer({PointerKind::release, x, y, 0, false, time + 2005 + 10u * i});
    }
    runLoop(50);
    EXPECT_EQ(edits.calls, referenceEdits.calls);
    ASSERT_EQ(edits.calls.size(), 3u);
    EXPECT_EQ(edits.calls[1].value, kParameterTable[edits.calls[1].index].defaultValue);

    // The wheel, in screen coordinates and in notches of 120 (two halves make
    // one): one gesture, ended when the pointer leaves.
    edits.calls.clear();
    referenceEdits.calls.clear();
    POINT at{x, y};
    ClientToScreen(child, &at);
    for (const short delta : {120, 60, 60, -120}) {
        PostMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x, at.y));
    }
    PostMessageA(child, WM_MOUSELEAVE, 0, 0);
    for (const int steps : {1, 1, -1}) {
        reference.pointer({PointerKind::wheel, x, y, steps, false, time + 3000});
    }
    reference.pointer({PointerKind::leave, -1, -1, 0, false, time + 3000});
    runLoop(50);
    EXPECT_EQ(edits.calls, referenceEdits.calls);
    ASSERT_EQ(edits.calls.size(), 5u);

    view.close();
    EXPECT_FALSE(IsWindow(child));
    DestroyWindow(parent);
}

// The parent's DPI (96 under wine: 100 %), or LUMPET_VIEW_SCALE over it.
TEST(Win32View, SystemScaleFromTheParentOrTheOverride)
{
    const HWND parent = makeParent();
    const auto parentHandle = reinterpret_cast<std::uintptr_t>(parent);
    _putenv("LUMPET_VIEW_SCALE=");
    EXPECT_DOUBLE_EQ(PlatformWindow::systemScale(parentHandle), 1.0);
    _putenv("LUMPET_VIEW_SCALE=1.75");
    EXPECT_DOUBLE_EQ(PlatformWindow::systemScale(parentHandle), 1.75);
    _putenv("LUMPET_VIEW_SCALE=9");
    EXPECT_DOUBLE_EQ(PlatformWindow::systemScale(parentHandle), 1.0);
    _putenv("LUMPET_VIEW_SCALE=");
    DestroyWindow(parent);
}

TEST(Win32View, ClassGoesWithTheLastViewAlsoWhenTheHostWentFirst)
{
    const HWND parent = makeParent(), otherParent = makeParent();
    RecordingHost edits;
    LumpetView first(edits, 1.0), second(edits, 2.0);
    ASSERT_TRUE(first.open(reinterpret_cast<std::uintptr_t>(parent)));
    ASSERT_TRUE(second.open(reinterpret_cast<std::uintptr_t>(otherParent)));
    char name[64] = {};
    ASSERT_GT(GetClassNameA(reinterpret_cast<HWND>(first.window()), name, sizeof name), 0);
    RECT client{};
    GetClientRect(reinterpret_cast<HWND>(second.window()), &client);
    EXPECT_EQ(client.right, LumpetView::sizeAt(2.0).width);
    runLoop(50);

    // The host destroys its window (and the child with it) before closing the view.
    DestroyWindow(parent);
    runLoop(50);
    first.close();
    EXPECT_TRUE(classRegistered(name)) << "the class went while a view still uses it";
    runLoop(50);
    second.close();
    EXPECT_FALSE(classRegistered(name)) << "the class outlived the last view";

    // And open again after that.
    ASSERT_TRUE(first.open(reinterpret_cast<std::uintptr_t>(otherParent)));
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(first.window())));
    first.close();
    DestroyWindow(otherParent);
    EXPECT_FALSE(first.open(0));
}

}  // namespace
