/*
 * Draws a one-line progress bar on standard error from a thread of its own, started only for a
 * terminal. That thread wakes at intervals to read the atomic counters the rendering threads
 * raise, until the destructor sets the finished flag and joins it. The mutex keeps messages and
 * bar from mixing.
 */
#include "render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kWidth = 30;

std::string minutesAndSeconds(double seconds)
{
    // Rounds to the nearest second: 89.6 becomes 90, shown as "1:30".
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

bool Progress::shows()
{
    return isatty(STDERR_FILENO) != 0;
}

Progress::Progress(std::string label, int files, std::int64_t frames)
    : label_(std::move(label)), totalFiles_(files), totalFrames_(frames), started_(Clock::now())
{
    if (shows()) {
        drawer_ = std::thread([this] { draw(); });
    }
}

Progress::~Progress()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    if (drawer_.joinable()) {
        drawer_.join();
    }
    // Read without the lock, since the drawing thread has ended by now.
    if (shown_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}

void Progress::say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(stderr, "%s%s\n", shown_ ? "\r\033[K" : "", line.c_str());
    std::fflush(stderr);
}

void Progress::draw()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting releases the mutex, so say can print meanwhile. A run that ends within this time
    // draws no bar.
    if (wake_.wait_for(lock, kQuietFor, [this] { return finished_; })) {
        return;
    }
    do {
        std::fprintf(stderr, "\r%s\033[K", bar(Clock::now() - started_).c_str());
        std::fflush(stderr);
        shown_ = true;
    } while (!wake_.wait_for(lock, kRedrawEvery, [this] { return finished_; }));
}

std::string Progress::bar(Clock::duration elapsed) const
{
    const std::int64_t frames = frames_;
    std::string text = label_;
    if (totalFiles_ > 1) {
        text += " " + std::to_string(files_) + "/" + std::to_string(totalFiles_) + " files";
    }
    if (totalFrames_ <= 0) {
        return text + ", " + std::to_string(frames) + " frames";
    }
    // Capped at 1, so the count of dots cannot go negative.
    const double part = std::min(1.0, static_cast<double>(frames) / static_cast<double>(totalFrames_));
    const int filled = static_cast<int>(part * kWidth);
    text += " [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
    text += std::to_string(static_cast<int>(part * 100.0)) + "%";
    if (part > 0.0) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        // A quarter done after 10 seconds gives 10 * 0.75 / 0.25, or "0:30 left".
        text += ", " + minutesAndSeconds(seconds * (1.0 - part) / part) + " left";
    }
    return text;
}
