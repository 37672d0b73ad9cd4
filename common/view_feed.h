// What a VST3 or CLAP view is fed on its ticks, alike in both: the values
// the host changed since the last tick, and the meter points the audio
// thread wrote into the instance's ring while the view listened.
#pragma once

#include "common/meter_ring.h"
#include "params/parameters.h"
#include "view/view.h"

class ViewFeed {
public:
    // UI thread, once the view is open: every value, and the ring from now
    // on (points left from an earlier view are dropped). Only one view of an
    // instance reads the ring; a second one open at once shows no trace.
    void start(LumpetView& view, const ParameterValues& values, MeterRing& ring)
    {
        for (const ParameterInfo& parameter : kParameterTable) {
            view.hostValue(parameter.index, values.*parameter.field);
        }
        seen = values;
        if (!ring.isListening()) {
            MeterPoint stale{};
            while (ring.pop(stale)) {
            }
            ring.setListening(true);
            reader = &ring;
        }
    }

    // UI thread, on a tick: the values that differ from the last ones shown.
    // A value the user's own edit changed comes back as the one the view
    // shows already (the view ignores it while the drag lasts).
    void values(LumpetView& view, const ParameterValues& now)
    {
        for (const ParameterInfo& parameter : kParameterTable) {
            if (!(now.*parameter.field == seen.*parameter.field)) {
                view.hostValue(parameter.index, now.*parameter.field);
            }
        }
        seen = now;
    }

    // UI thread, on a tick: every point written since the last one.
    void meters(LumpetView& view)
    {
        MeterPoint point{};
        while (reader != nullptr && reader->pop(point)) {
            view.meter(point);
        }
    }

    // UI thread, when the view closes: the audio side stops writing points.
    void stop()
    {
        if (reader != nullptr) {
            reader->setListening(false);
            reader = nullptr;
        }
    }

private:
    ParameterValues seen{};
    MeterRing* reader = nullptr;
};
