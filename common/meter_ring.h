// The engine's meter points from the audio thread to a view's tick: a
// fixed ring with one writer and one reader, lock-free, that never waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/single_writer_ring.h"
#include "engine/meter.h"

class MeterRing {
public:
    static constexpr std::uint32_t kCapacity = 1024;  // a power of two; ~1.5 s at 44.1 kHz

    // Audio thread: drops the point when the reader is behind (the view then
    // shows a gap, the audio never waits). No allocation, lock or system call.
    void push(const MeterPoint& point) { points.push(point); }

    // The view's thread: the oldest point not yet taken; false when none.
    bool pop(MeterPoint& point) { return points.pop(point); }

    // Whether a view is open to read the points: with none, the audio side
    // takes and writes nothing. Set by the view's thread, read by the audio thread.
    void setListening(bool on) { listening.store(on, std::memory_order_release); }
    bool isListening() const { return listening.load(std::memory_order_acquire); }

private:
    SingleWriterRing<MeterPoint, kCapacity> points;
    std::atomic<bool> listening{false};
};
