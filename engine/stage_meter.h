// What the engine's recurrence tells an observer, frame by frame: nothing
// (NoMeter, which compiles away), or a MeterPoint every kMeterFrames frames
// of a block and at its last frame (SinkMeter).
#pragma once

#include <cstdint>

#include "engine/lanes.h"
#include "engine/meter.h"

// The channel stage's observer when no one meters the engine.
struct NoStageMeter {
    void stage(Lanes /*envelope*/, Lanes /*cutoff*/, Lanes /*damping*/) {}
};

// No one meters the engine: the recurrence is the same code as with no meter at all.
struct NoMeter : NoStageMeter {
    void frameDone(std::int32_t /*index*/, std::int32_t /*frames*/) {}
};

// Keeps the channel stage's latest values and hands the sink a point every
// kMeterFrames frames of a block and at its last frame.
class SinkMeter {
public:
    SinkMeter(const MeterSink& sink, float sampleRate) : sink_(sink), sampleRate_(sampleRate) {}

    void stage(Lanes envelope, Lanes cutoff, Lanes damping)
    {
        envelope_ = envelope;
        cutoff_ = cutoff;
        damping_ = damping;
    }

    void frameDone(std::int32_t index, std::int32_t frames)
    {
        static_assert((kMeterFrames & (kMeterFrames - 1)) == 0, "a power of two");
        const std::int32_t done = index + 1;
        if ((done & (kMeterFrames - 1)) != 0 && done != frames) {
            return;
        }
        const MeterPoint point{
            {static_cast<float>(envelope_.left()), static_cast<float>(envelope_.right())},
            {static_cast<float>(cutoff_.left()), static_cast<float>(cutoff_.right())},
            {static_cast<float>(damping_.left()), static_cast<float>(damping_.right())},
            sampleRate_,
            static_cast<std::uint32_t>(done - pointEnd_)};
        pointEnd_ = done;
        sink_.take(sink_.context, point);
    }

private:
    const MeterSink& sink_;
    float sampleRate_;
    std::int32_t pointEnd_ = 0;  // the block's frames the points so far stand for
    Lanes envelope_ = Lanes::both(0.0), cutoff_ = Lanes::both(0.0), damping_ = Lanes::both(0.0);
};
