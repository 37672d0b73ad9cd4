// One host block with parameter changes inside it, run as the VST2 edition
// runs the same block split at the changes: each sub-block reads the
// parameters once at its start and ramps across itself, exactly one VST2
// block of that length.
#pragma once

#include <cstdint>

#include "common/host_value.h"
#include "engine/engine.h"

// A change a host schedules at a frame offset within its block.
struct ParameterChange {
    std::uint32_t offset;
    std::uint32_t id;
    double value;
};

// `next(change)` yields the block's changes in the order to take them and
// answers false after the last. An offset below one already taken counts as
// that one (a host's disorder moves no frame back); one at or past `frames`
// applies after the last frame. A block of 0 frames only applies its changes:
// no sub-block of 0 frames reaches the engine, so no ramp shifts.
// The buffers hold `frames` samples per channel unless `frames` is 0; outputs
// may be the inputs. `keys` as the engine takes them (null: the input is the
// key; a null channel: a silent key). A meter gets the points of every
// sub-block (see processBlock). Audio thread: no allocation, lock or system
// call.
template <class Sample, class NextChange>
void processSplitBlock(EngineState& engine, ParameterValues& values, float sampleRate,
                       const Sample* const* inputs, Sample* const* outputs,
                       std::uint32_t frames, NextChange&& next,
                       const Sample* const* keys = nullptr,
                       const MeterSink* meter = nullptr)
{
    // Sub-blocks are at most this long, so every count fits the engine's.
    constexpr std::uint32_t kLongestRun = 1u << 30;
    std::uint32_t done = 0;
    auto runTo = [&](std::uint32_t end) {
        while (done < end) {
            const std::uint32_t length = end - done < kLongestRun ? end - done : kLongestRun;
            const Sample* in[2] = {inputs[0] + done, inputs[1] + done};
            Sample* out[2] = {outputs[0] + done, outputs[1] + done};
            const Sample* key[2] = {};  // a silent channel stays null
            for (int c = 0; c < 2 && keys != nullptr; ++c) {
                key[c] = keys[c] != nullptr ? keys[c] + done : nullptr;
            }
            processBlock(engine, values, sampleRate, in, out, static_cast<std::int32_t>(length),
                         keys != nullptr ? key : nullptr, meter);
            done += length;
        }
    };
    ParameterChange change{};
    while (next(change)) {
        runTo(change.offset < frames ? change.offset : frames);
        applyHostValue(values, change.id, change.value);
    }
    runTo(frames);
}
