/*
 * A single-threaded event loop for tests that waits for input or the next timer and then runs the
 * callbacks. Both runFor and runUntil repeat step, which first handles window messages on Windows
 * or ready descriptors elsewhere, and after that the timers that are due. Callbacks run inside
 * step on the caller's thread and may add or remove timers and descriptors, so step works from
 * snapshots and looks each entry up again.
 */
#include "tests/support/run_loop.h"

#include <chrono>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#endif

namespace testhost {

namespace {

std::int64_t nowMs()
{
    // The steady clock does not jump when the system time is set, so due times stay valid.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::uint32_t RunLoop::addTimer(std::uint32_t periodMs, std::function<void()> fire)
{
    const std::uint32_t id = nextId_++;
    timers_[id] = Timer{periodMs, nowMs() + periodMs, std::move(fire)};
    return id;
}

bool RunLoop::removeTimer(std::uint32_t id)
{
    return timers_.erase(id) == 1;
}

bool RunLoop::addFd(int fd, std::function<void()> readable)
{
    // A negative descriptor, or one already registered, gives false, and the earlier callback
    // stays.
    return fd >= 0 && fds_.emplace(fd, std::move(readable)).second;
}

bool RunLoop::removeFd(int fd)
{
    return fds_.erase(fd) == 1;
}

void RunLoop::step(int waitMs)
{
    // Shortens the wait to the nearest timer: one due in 7 ms cuts a wait of 10 to 7, and an
    // overdue one makes it 0.
    const std::int64_t now = nowMs();
    for (const auto& entry : timers_) {
        const std::int64_t left = entry.second.due - now;
        if (left < waitMs) {
            waitMs = left < 0 ? 0 : static_cast<int>(left);
        }
    }
#ifdef _WIN32
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(waitMs), QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
#else
    std::vector<pollfd> polled;
    for (const auto& entry : fds_) {
        polled.push_back(pollfd{entry.first, POLLIN, 0});
    }
    poll(polled.data(), polled.size(), waitMs);
    for (const pollfd& p : polled) {
        auto found = fds_.find(p.fd);  // an earlier callback may have removed it
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && found != fds_.end()) {
            // Copied because the callback may remove its own entry, which would destroy the
            // function while it runs.
            const std::function<void()> readable = found->second;
            readable();
        }
    }
#endif
    // The ids are gathered first, since a callback that changes timers_ could invalidate the
    // iterator.
    std::vector<std::uint32_t> due;
    for (const auto& entry : timers_) {
        if (entry.second.due <= nowMs()) {
            due.push_back(entry.first);
        }
    }
    for (std::uint32_t id : due) {
        auto found = timers_.find(id);
        if (found != timers_.end()) {
            // Set before the callback and counted from now, so missed periods are not made up: a
            // 10 ms timer running 35 ms late fires once, then again 10 ms later.
            found->second.due = nowMs() + found->second.period;
            const std::function<void()> fire = found->second.fire;
            ++fired_;
            fire();
        }
    }
}

void RunLoop::runFor(int ms)
{
    const std::int64_t end = nowMs() + ms;
    for (std::int64_t now = nowMs(); now < end; now = nowMs()) {
        step(static_cast<int>(end - now));
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, int ms)
{
    const std::int64_t end = nowMs() + ms;
    // Checked before the time limit, so a condition that already holds gives true even with ms at
    // 0.
    while (!done()) {
        const std::int64_t now = nowMs();
        if (now >= end) {
            return false;
        }
        // Waits at most 10 ms at a time, so a change that wakes nothing in the loop is still
        // noticed soon.
        step(static_cast<int>(end - now < 10 ? end - now : 10));
    }
    return true;
}

}  // namespace testhost
