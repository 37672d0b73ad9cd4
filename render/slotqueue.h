// The hand-over between two threads of one render: the numbers of the ring's
// slots, first in first out. Its room is made once, for the whole ring, so
// handing a slot over never allocates and never waits for room.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "render/stop.h"

class SlotQueue {
public:
    explicit SlotQueue(int ringSize) : slots_(static_cast<std::size_t>(ringSize)) {}

    void push(int slot)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slots_[(first_ + count_) % slots_.size()] = slot;
            ++count_;  // at most the ring's size: each slot is in one queue at a time
        }
        ready_.notify_one();
    }

    // The next slot, waiting for one; -1 once the render is called off or a
    // stop is asked for (looked at every tenth of a second while waiting).
    int pop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!ready_.wait_for(lock, std::chrono::milliseconds(100),
                                [this] { return count_ > 0 || cancelled_; })) {
            if (stopRequested()) {
                return -1;
            }
        }
        if (cancelled_) {
            return -1;
        }
        const int slot = slots_[first_];
        first_ = (first_ + 1) % slots_.size();
        --count_;
        return slot;
    }

    void cancel()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<int> slots_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool cancelled_ = false;
};
