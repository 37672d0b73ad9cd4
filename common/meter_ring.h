// The engine's meter points from the audio thread to a view's tick: a
// fixed ring with one writer and one reader, lock-free, that never waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/meter.h"

class MeterRing {
public:
    static constexpr std::uint32_t kCapacity = 1024;  // a power of two; ~1.5 s at 44.1 kHz

    // Audio thread: drops the point when the reader is behind (the view then
    // shows a gap, the audio never waits). No allocation, lock or system call.
    void push(const MeterPoint& point)
    {
        const std::uint32_t head = written.load(std::memory_order_relaxed);
        if (head - read.load(std::memory_order_acquire) >= kCapacity) {
            return;
        }
        points[head & (kCapacity - 1)] = point;
        written.store(head + 1, std::memory_order_release);
    }

    // The view's thread: the oldest point not yet taken; false when none.
    bool pop(MeterPoint& point)
    {
        const std::uint32_t tail = read.load(std::memory_order_relaxed);
        if (tail == written.load(std::memory_order_acquire)) {
            return false;
        }
        point = points[tail & (kCapacity - 1)];
        read.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Whether a view is open to read the points: with none, the audio side
    // takes and writes nothing. Set by the view's thread, read by the audio thread.
    void setListening(bool on) { listening.store(on, std::memory_order_release); }
    bool isListening() const { return listening.load(std::memory_order_acquire); }

private:
    MeterPoint points[kCapacity];
    // The indices a cache line apart (padding, not alignas: the editions'
    // instances come from malloc), so that the reader's stores do not take
    // the writer's line away at every point, nor the other way.
    std::atomic<std::uint32_t> written{0};  // only the audio thread stores it
    [[maybe_unused]] char apart[64] = {};
    std::atomic<std::uint32_t> read{0};     // only the view's thread stores it
    std::atomic<bool> listening{false};
};
