// The user's edits from the view to the audio side: CLAP lets a plug-in
// send its gesture and value events only from process or params.flush, so
// the UI thread queues them here and the next of those calls sends them.
// One writer (the UI thread), one reader (whichever thread the host runs
// process or flush on, never two at once); lock-free, nothing waits.
#pragma once

#include <atomic>
#include <cstdint>

struct Edit {
    std::uint16_t type;  // CLAP_EVENT_PARAM_GESTURE_BEGIN, _VALUE or _GESTURE_END
    std::uint32_t id;
    double value;  // for a value
};

class EditQueue {
public:
    static constexpr std::uint32_t kCapacity = 512;  // a power of two

    // UI thread: false when the queue is full (the host has not processed
    // for a long while). A value leaves room for the gesture's end, so a
    // begun gesture can always be closed.
    bool push(const Edit& edit, bool isValue)
    {
        const std::uint32_t head = written.load(std::memory_order_relaxed);
        const std::uint32_t used = head - read.load(std::memory_order_acquire);
        if (used >= kCapacity || (isValue && used >= kCapacity - kKeptForEnds)) {
            return false;
        }
        edits[head & (kCapacity - 1)] = edit;
        written.store(head + 1, std::memory_order_release);
        return true;
    }

    // The audio side (process, or flush): the oldest edit not taken; false when none.
    bool pop(Edit& edit)
    {
        const std::uint32_t tail = read.load(std::memory_order_relaxed);
        if (tail == written.load(std::memory_order_acquire)) {
            return false;
        }
        edit = edits[tail & (kCapacity - 1)];
        read.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr std::uint32_t kKeptForEnds = 16;
    Edit edits[kCapacity];
    std::atomic<std::uint32_t> written{0};
    std::atomic<std::uint32_t> read{0};
};
