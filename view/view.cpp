/*
 * Connects the editor, which draws into a pixel buffer, with a platform window that shows it. Host
 * values and meter points go to the editor whether or not a window is open; tick() handles window
 * events, renders, and presents only the changed rectangle. open() and setScale() present the
 * whole picture, and an expose presents the existing pixels without rendering.
 */
#include "view/view.h"

#include <atomic>

#include "view/platform/window.h"

struct LumpetView::Impl final : WindowListener {
    Impl(ViewHost& owner, double scale) : host(owner), editor(owner, scale) {}

    // From the window, on the UI thread.
    void pointer(const PointerEvent& event) override { editor.pointer(event); }
    void exposed() override { presentAll(); }
    void timer() override
    {
        // Only the window's own timer comes this way; a tick from the host goes straight to
        // Impl::tick().
        host.beforeOwnTick();
        tick();
    }

    void presentAll()
    {
        const PixelBuffer& pixels = editor.pixels();
        if (window && pixels.width > 0) {
            window->present(pixels, Rect{0, 0, pixels.width, pixels.height});
        }
    }

    void tick()
    {
        if (!window) {
            return;
        }
        window->pump();  // pointer events reach the editor, and through it the host's edits
        const Rect changed = editor.render();
        if (!changed.empty()) {
            window->present(editor.pixels(), changed);
        }
    }

    ViewHost& host;
    Editor editor;
    // Declared after the editor so that it is destroyed first: the window was given this object as
    // its listener.
    std::unique_ptr<PlatformWindow> window;
};

LumpetView::LumpetView(ViewHost& host, double scale) : impl(std::make_unique<Impl>(host, scale)) {}

LumpetView::~LumpetView() { close(); }

Size LumpetView::sizeAt(double scale) { return Editor::sizeAt(scale); }

double LumpetView::systemScale()
{
    // Zero until read; two first readers at once both read the same value.
    static std::atomic<double> cached{0.0};
    double scale = cached.load(std::memory_order_relaxed);
    // Relaxed order is enough, because no other data is published through this value.
    if (scale == 0.0) {
        scale = PlatformWindow::systemScale(0);
        cached.store(scale, std::memory_order_relaxed);
    }
    return scale;
}

Size LumpetView::size() const { return impl->editor.size(); }

void LumpetView::setScale(double scale)
{
    impl->editor.setScale(scale);
    if (impl->window) {
        impl->window->resize(impl->editor.size());
        impl->editor.render();
        impl->presentAll();
    }
}

bool LumpetView::open(std::uintptr_t parent)
{
    // A second open keeps the current window and ignores the new parent.
    if (impl->window) {
        return true;
    }
    impl->window = PlatformWindow::open(parent, impl->editor.size(), *impl);
    if (!impl->window) {
        return false;
    }
    // The first picture goes up at once; the server's Expose is answered from it.
    impl->editor.invalidateAll();
    // The returned rectangle is not needed, as all the pixels are presented next.
    impl->editor.render();
    impl->presentAll();
    return true;
}

void LumpetView::close() { impl->window.reset(); }

bool LumpetView::isOpen() const { return impl->window != nullptr; }

std::uintptr_t LumpetView::window() const { return impl->window ? impl->window->handle() : 0; }

int LumpetView::eventFd() const { return impl->window ? impl->window->eventFd() : -1; }

void LumpetView::tick() { impl->tick(); }

void LumpetView::hostValue(ParameterIndex index, float value) { impl->editor.hostValue(index, value); }

void LumpetView::meter(const MeterPoint& point) { impl->editor.meter(point); }
