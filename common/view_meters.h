// The audio side of a VST3 or CLAP view, alike in both: one per instance,
// the ring the engine's meter points go into while a view listens.
#pragma once

#include "common/meter_ring.h"
#include "engine/meter.h"

class ViewMeters {
public:
    ViewMeters() = default;
    ViewMeters(const ViewMeters&) = delete;  // the sink points at this ring
    ViewMeters& operator=(const ViewMeters&) = delete;

    // Audio thread, once per block: the sink for processBlock while a view
    // listens, else null, so that with no view open the engine takes no
    // points and the block costs what it did. No allocation, lock or system call.
    const MeterSink* sinkIfListening() const { return ring.isListening() ? &sink : nullptr; }

    MeterRing ring;

private:
    static void take(void* context, const MeterPoint& point)
    {
        static_cast<MeterRing*>(context)->push(point);
    }

    const MeterSink sink{take, &ring};
};
