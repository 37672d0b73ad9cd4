// The meter outputs as the view takes them: meter points. The host hands the
// UI each port's latest value some 30 times a second (one value a port, no
// history), so on a tick after new values the feed makes points of the
// latest: the time since the previous points, in frames at the engine's
// rate, cut into points of at most kMeterFrames frames, as the audio side
// of the other editions hands them.
#pragma once

#include <cstdint>

#include "engine/meter.h"
#include "lv2/ports.h"

class MeterFeed {
public:
    // A pause longer than this (a host that sends only changes, a UI not
    // ticked for a while) shows as this long, so one tick never makes more
    // than a second's worth of points.
    static constexpr double kLongestGap = 1.0;

    // UI thread: the value of kMeterPortTable[meter], from port_event.
    void portValue(std::uint32_t meter, float value)
    {
        if (meter < kNumMeterPorts) {
            meterField(latest, kMeterPortTable[meter]) = value;
            fresh = true;
        }
    }

    // UI thread, on the tick at `seconds` (any steady clock): hands `take`
    // the points since the previous tick that had new values; none when
    // nothing came. The first points stand for one point's frames.
    template <class Take>
    void tick(double seconds, Take&& take)
    {
        if (!fresh) {
            return;
        }
        fresh = false;
        double gap = started ? seconds - previous : 0.0;
        gap = gap < 0.0 ? 0.0 : gap > kLongestGap ? kLongestGap : gap;
        started = true;
        previous = seconds;
        const double rate = latest.sampleRate > 0.0f ? latest.sampleRate : 0.0;
        std::uint64_t frames = static_cast<std::uint64_t>(gap * rate + 0.5);
        if (frames == 0) {
            frames = kMeterFrames;
        }
        MeterPoint point = latest;
        while (frames > 0) {
            point.frames = static_cast<std::uint32_t>(frames < kMeterFrames ? frames : kMeterFrames);
            frames -= point.frames;
            take(point);
        }
    }

private:
    MeterPoint latest{};
    bool fresh = false;
    bool started = false;
    double previous = 0.0;
};
