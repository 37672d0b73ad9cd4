// The last few seconds of what the engine did, from its meter points: a
// ring of time slots, each holding the highest envelope and cutoff and the
// lowest damping (the sharpest resonance) of either channel over the slot.
// Slots close only as points arrive, so with no points the trace rests.
#pragma once

#include "engine/meter.h"
#include "view/canvas.h"
#include "view/layout.h"

struct TraceSlot {
    float envelope;
    float cutoff;   // the engine's coefficient
    float damping;
    float sampleRate;
};

class TraceHistory {
public:
    static constexpr int kSlots = 600;
    static constexpr double kSeconds = 4.0;

    // True when the point closed at least one slot (the picture moved).
    bool add(const MeterPoint& point);
    int count() const { return filled; }
    const TraceSlot& slot(int age) const;  // 0 is the newest, below count()

private:
    TraceSlot ring[kSlots] = {};
    int newest = -1;
    int filled = 0;
    TraceSlot open = {};
    bool opened = false;
    double pending = 0.0;  // frames taken into the open slot
};

void drawTraceStatic(Canvas& canvas, const Layout& layout);
void drawTrace(Canvas& canvas, const Layout& layout, const TraceHistory& history,
               std::vector<Point>& points);
