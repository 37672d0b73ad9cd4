// The points of a block's parameter queues, taken in the order of their
// offsets, without allocation.
#pragma once

#include <cstdint>

#include "common/split_block.h"
#include "vst3/interface/processor.h"

class ParameterPoints {
public:
    // Ardour sends one point per changed parameter and block; a host with
    // sample-accurate automation at most one per frame and parameter, 3584
    // at 512 frames. Past this many in one block, the rest apply after the
    // block's last frame, in the queues' order: each parameter still ends on
    // its last point, only those points' timing is lost.
    static constexpr std::int32_t kCapacity = 4096;

    // Reads every point of `changes` (null: none) for a block of `frames`.
    // An offset before the block counts as 0, one past it as `frames`;
    // points of ids past the table are left out. Audio thread: no
    // allocation, lock or system call.
    void gather(vst3::IParameterChanges* changes, std::uint32_t frames);

    // The next point in offset order (equal offsets in the queues' order),
    // then those past the capacity; false after the last.
    bool next(ParameterChange& change);

private:
    struct Point {
        std::uint32_t offset;
        std::uint32_t order;  // position among the points read: keeps equal offsets in order
        std::uint32_t id;
        double value;
    };
    // Calls take(offset, id, value) for every point of a known id from the
    // cursor on, in the queues' order, until it answers false.
    template <class Take>
    void walk(std::int32_t& queue, std::int32_t& point, Take&& take);

    Point points[kCapacity];
    std::int32_t count = 0;
    std::int32_t taken = 0;
    vst3::IParameterChanges* source = nullptr;
    std::uint32_t blockFrames = 0;
    std::int32_t restQueue = 0;  // where the points past the capacity start
    std::int32_t restPoint = 0;
};
