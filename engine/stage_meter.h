// What the engine's recurrence tells an observer: nothing (NoMeter, which
// compiles away), or a MeterPoint every kMeterFrames frames of a block and at
// its last frame (SinkMeter).
//
// A meter walks each run of the recurrence, calling `framesOf(from, to,
// stage)` for frames [from, to), whose channel stage hands each frame's
// values to `stage`. SinkMeter walks in pieces that end where a point may be
// due: all but a piece's last frame run with no observer, the very loop of
// NoMeter, and the last one with a local stage whose values stay in
// registers until the point is handed. No frame pays a store or a test.
#pragma once

#include <cstdint>

#include "engine/lanes.h"
#include "engine/meter.h"

// The channel stage's observer when no one meters the engine.
struct NoStageMeter {
    void stage(Lanes /*envelope*/, Lanes /*cutoff*/, Lanes /*damping*/) {}
};

// No one meters the engine: the run in one piece, the recurrence the same
// code as with no meter at all.
struct NoMeter {
    template <class Frames>
    void walk(std::int32_t start, std::int32_t end, std::int32_t /*frames*/, Frames&& framesOf)
    {
        NoStageMeter none;
        framesOf(start, end, none);
    }
};

// The channel stage's values at the latest frame.
struct LatestStage {
    Lanes envelope, cutoff, damping;

    void stage(Lanes e, Lanes c, Lanes d)
    {
        envelope = e;
        cutoff = c;
        damping = d;
    }
};

// Hands the sink a point every kMeterFrames frames of a block and at its
// last frame, holding the channel stage's values at that frame.
class SinkMeter {
public:
    SinkMeter(const MeterSink& sink, float sampleRate) : sink_(sink), sampleRate_(sampleRate) {}

    // The run [start, end) of a block of `frames` (0 <= start < end <= frames)
    // in pieces up to the block's next multiple of kMeterFrames or the run's
    // end, each a frame or more.
    template <class Frames>
    void walk(std::int32_t start, std::int32_t end, std::int32_t frames, Frames&& framesOf)
    {
        for (std::int32_t from = start; from < end;) {
            const std::int32_t due = (from / kMeterFrames + 1) * kMeterFrames;
            const std::int32_t to = due < end ? due : end;
            NoStageMeter none;
            framesOf(from, to - 1, none);
            LatestStage last{};
            framesOf(to - 1, to, last);
            if (to == due || to == frames) {
                take(last, to);
            }
            from = to;
        }
    }

private:
    void take(const LatestStage& last, std::int32_t done)
    {
        const MeterPoint point{
            {static_cast<float>(last.envelope.left()), static_cast<float>(last.envelope.right())},
            {static_cast<float>(last.cutoff.left()), static_cast<float>(last.cutoff.right())},
            {static_cast<float>(last.damping.left()), static_cast<float>(last.damping.right())},
            sampleRate_,
            static_cast<std::uint32_t>(done - pointEnd_)};
        pointEnd_ = done;
        sink_.take(sink_.context, point);
    }

    const MeterSink& sink_;
    float sampleRate_;
    std::int32_t pointEnd_ = 0;  // the block's frames the points so far stand for
};
