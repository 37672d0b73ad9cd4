// A LumpetView with no window, standing in for the X11/Win32 one until it is
// built: the editions' glue links and runs against it (sizes, scale, open
// and close, values and meter points taken and dropped), and draws nothing.
#include "view/view.h"

#include "common/malloc_storage.h"

struct LumpetView::Impl : MallocStorage {
    double scale = 1.0;
    bool open = false;
};

LumpetView::LumpetView(ViewHost& /*host*/, double scale) : impl(new Impl)
{
    if (impl) {
        impl->scale = scale;
    }
}

LumpetView::~LumpetView() = default;

Size LumpetView::sizeAt(double scale)
{
    return Size{static_cast<int>(640 * scale + 0.5), static_cast<int>(360 * scale + 0.5)};
}

Size LumpetView::size() const { return sizeAt(impl->scale); }

void LumpetView::setScale(double scale) { impl->scale = scale; }

bool LumpetView::open(std::uintptr_t parent)
{
    impl->open = parent != 0;
    return impl->open;
}

void LumpetView::close() { impl->open = false; }

bool LumpetView::isOpen() const { return impl->open; }

std::uintptr_t LumpetView::window() const { return 0; }

int LumpetView::eventFd() const { return -1; }

void LumpetView::tick() {}

void LumpetView::hostValue(ParameterIndex /*index*/, float /*value*/) {}

void LumpetView::meter(const MeterPoint& /*point*/) {}
