#include "render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kWidth = 40;

}  // namespace

Progress::Progress(std::string label, std::int64_t total)
    : label_(std::move(label)),
      total_(total),
      terminal_(isatty(STDERR_FILENO) != 0),
      started_(Clock::now()),
      drawn_(started_)
{
}

Progress::~Progress()
{
    if (shown_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}

void Progress::update(std::int64_t done)
{
    if (!terminal_ || total_ <= 0) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - started_ < kQuietFor || (shown_ && now - drawn_ < kRedrawEvery)) {
        return;
    }
    drawn_ = now;
    shown_ = true;
    const double part = std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
    const int filled = static_cast<int>(part * kWidth);
    char bar[kWidth + 1];
    std::fill(bar, bar + filled, '#');
    std::fill(bar + filled, bar + kWidth, '.');
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar, static_cast<int>(part * 100.0));
    std::fflush(stderr);
}
