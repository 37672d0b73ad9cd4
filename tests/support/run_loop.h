// A host's UI loop for the view tests: timers and readable file descriptors
// (Linux), or the thread's window messages (Windows), driven on the test's
// thread as a host drives them on its UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace testhost {

class RunLoop {
public:
    // A timer every `periodMs`; the id to remove it with (never 0).
    std::uint32_t addTimer(std::uint32_t periodMs, std::function<void()> fire);
    bool removeTimer(std::uint32_t id);
    // Level-triggered: called while `fd` has something to read.
    bool addFd(int fd, std::function<void()> readable);
    bool removeFd(int fd);

    std::size_t timers() const { return timers_.size(); }
    std::size_t fds() const { return fds_.size(); }
    std::uint32_t timersFired() const { return fired_; }

    // Runs for `ms` milliseconds: due timers, readable descriptors, and on
    // Windows the window messages. Callbacks may add and remove entries.
    void runFor(int ms);
    // Runs until `done()` or `ms` have passed; whether it is done.
    bool runUntil(const std::function<bool()>& done, int ms);

private:
    struct Timer {
        std::uint32_t period;
        std::int64_t due;
        std::function<void()> fire;
    };
    void step(int waitMs);
    std::map<std::uint32_t, Timer> timers_;
    std::map<int, std::function<void()>> fds_;
    std::uint32_t nextId_ = 1;
    std::uint32_t fired_ = 0;
};

}  // namespace testhost
