// The latest value of each parameter, whichever side of the one object it
// came through: the controller's (setParamNormalized, a loaded state) on the
// host's thread, or the processor's queues on the audio thread. A host may
// set values and save the state without a process call in between; the
// saved state must still be what it set.
#pragma once

#include <atomic>
#include <cstdint>

#include "params/parameters.h"

class LatestValues {
public:
    explicit LatestValues(const ParameterValues& start);

    // Host thread: `value` (as stored) for parameter `id` came from the host.
    void setByHost(std::uint32_t id, float value);
    void setAllByHost(const ParameterValues& values);

    // Audio thread, after a block whose queues changed `id`: the value they
    // left. Plain stores only: no allocation, lock or read-modify-write.
    void setByQueue(std::uint32_t id, float value);

    // Host thread: for each parameter the newer of the two sides' values.
    ParameterValues latest() const;

private:
    // Each side writes only its own slots, so neither waits for the other.
    // The queue side counts its changes; the host side notes the count it
    // saw when it set its value: a count that has moved on since means the
    // queues spoke last.
    struct QueueSlot {
        std::atomic<float> value;
        std::atomic<std::uint32_t> changes;
    };
    struct HostSlot {
        std::atomic<float> value;
        std::atomic<std::uint32_t> queueChangesSeen;
    };
    static_assert(std::atomic<float>::is_always_lock_free &&
                      std::atomic<std::uint32_t>::is_always_lock_free,
                  "the audio thread's stores take no lock");
    QueueSlot queued[kNumParameters];
    HostSlot hosted[kNumParameters];
};

inline LatestValues::LatestValues(const ParameterValues& start)
{
    for (int id = 0; id < kNumParameters; ++id) {
        const float value = start.*kParameterTable[id].field;
        queued[id].value.store(value, std::memory_order_relaxed);
        queued[id].changes.store(0, std::memory_order_relaxed);
        hosted[id].value.store(value, std::memory_order_relaxed);
        hosted[id].queueChangesSeen.store(0, std::memory_order_relaxed);
    }
}

inline void LatestValues::setByHost(std::uint32_t id, float value)
{
    if (id < static_cast<std::uint32_t>(kNumParameters)) {
        hosted[id].value.store(value, std::memory_order_relaxed);
        hosted[id].queueChangesSeen.store(queued[id].changes.load(std::memory_order_acquire),
                                          std::memory_order_relaxed);
    }
}

inline void LatestValues::setAllByHost(const ParameterValues& values)
{
    for (int id = 0; id < kNumParameters; ++id) {
        setByHost(static_cast<std::uint32_t>(id), values.*kParameterTable[id].field);
    }
}

inline void LatestValues::setByQueue(std::uint32_t id, float value)
{
    if (id < static_cast<std::uint32_t>(kNumParameters)) {
        QueueSlot& slot = queued[id];
        slot.value.store(value, std::memory_order_relaxed);
        // One writer: a load and a store, published after the value.
        slot.changes.store(slot.changes.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
}

inline ParameterValues LatestValues::latest() const
{
    ParameterValues values{};
    for (int id = 0; id < kNumParameters; ++id) {
        const std::uint32_t changes = queued[id].changes.load(std::memory_order_acquire);
        const bool hostLast = hosted[id].queueChangesSeen.load(std::memory_order_relaxed) == changes;
        values.*kParameterTable[id].field = hostLast ? hosted[id].value.load(std::memory_order_relaxed)
                                                     : queued[id].value.load(std::memory_order_relaxed);
    }
    return values;
}
