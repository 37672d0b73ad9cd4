// The host window on Win32 (under wine in the Windows trees): a top-level
// window of the test's thread, the plug-in's child found in it, its pixels
// read with BitBlt, and a drag as the mouse messages the system posts.
#include <gtest/gtest.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "tests/support/host_window.h"

namespace testhost {

namespace {

constexpr const char* kClassName = "LumpetTestHostWindow";

void registerClass()
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        windowClass.hbrBackground = CreateSolidBrush(RGB(0x30, 0x30, 0x30));
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) {
        ADD_FAILURE() << "RegisterClass failed";
    }
}

HWND hwndOf(std::uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

HostWindow::HostWindow(int width, int height)
{
    registerClass();
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, kClassName, "Lumpet test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                  0, 0, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        ADD_FAILURE() << "CreateWindowEx failed: " << GetLastError();
        return;
    }
    pumpMessages();
    handle_ = reinterpret_cast<std::uintptr_t>(window);
}

HostWindow::~HostWindow()
{
    if (handle_ != 0) {
        DestroyWindow(hwndOf(handle_));
        pumpMessages();
    }
}

std::vector<std::uintptr_t> HostWindow::children() const
{
    pumpMessages();
    std::vector<std::uintptr_t> found;
    for (HWND child = GetWindow(hwndOf(handle_), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(reinterpret_cast<std::uintptr_t>(child));
    }
    std::reverse(found.begin(), found.end());  // the top of the order is the newest
    return found;
}

WindowSize HostWindow::sizeOf(std::uintptr_t window) const
{
    RECT client{};
    GetClientRect(hwndOf(window), &client);
    return WindowSize{client.right - client.left, client.bottom - client.top};
}

bool HostWindow::isMapped(std::uintptr_t window) const
{
    return IsWindowVisible(hwndOf(window)) != FALSE;
}

std::vector<std::uint32_t> HostWindow::pixels(std::uintptr_t window, int x, int y, int width, int height) const
{
    pumpMessages();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    HDC source = GetDC(hwndOf(window));
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (bitmap == nullptr || !BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY)) {
        ADD_FAILURE() << "BitBlt of the window failed";
    } else {
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = pixels[i] & 0xFFFFFFu;
        }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwndOf(window), source);
    return out;
}

void HostWindow::drag(std::uintptr_t window, int x, int y, int dx, int dy, int steps,
                      const std::function<void()>& between)
{
    // The cursor where the drag ends: the system makes a move of its own from
    // it when the view takes or lets go the capture, whenever it comes in
    // among the posted ones, and a drag's sum of steps stays the same. The
    // rest as the messages the system posts for a user's drag.
    HWND target = hwndOf(window);
    POINT onScreen{x + dx, y + dy};
    ClientToScreen(target, &onScreen);
    SetCursorPos(onScreen.x, onScreen.y);
    between();
    PostMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    between();
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    between();
    for (int step = 1; step <= steps; ++step) {
        PostMessageA(target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx * step / steps, y + dy * step / steps));
        between();
    }
    PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
    between();
}

int HostWindow::errors()
{
    return 0;  // Win32 reports its failures where they happen, checked there
}

}  // namespace testhost
