// One frame of the envelope filter's recurrence (envelope, hold, smoothing,
// filter) for both channels at once, lane 0 left and lane 1 right.
#pragma once

#include <cfloat>

#include "engine/coefficients.h"
#include "engine/engine.h"
#include "engine/lanes.h"

constexpr double kQuietThreshold = 1.18e-23;
constexpr double kNoiseScale = 1.18e-17;
// Far beyond any state audio drives the filter to (a stable filter keeps its
// states within a few dozen times its input's peak) and far below overflow.
constexpr double kFilterBound = 1e10;

// The block's values in both lanes, for the channel stage.
struct BlockLanes {
    Lanes attackStep;
    Lanes releaseStep;
    Lanes freqDepth;
    Lanes resDepth;
    Lanes minCutoff;
};

// The recurrence state of both channels, lane 0 left and lane 1 right.
struct ChannelLanes {
    Lanes heldNewest, heldMiddle, heldOldest, holdSum, holdPhase, envelope, filterLow, filterBand;
};

inline ChannelLanes lanesOf(const ChannelState& l, const ChannelState& r)
{
    return ChannelLanes{Lanes::of(l.heldNewest, r.heldNewest), Lanes::of(l.heldMiddle, r.heldMiddle),
                        Lanes::of(l.heldOldest, r.heldOldest), Lanes::of(l.holdSum, r.holdSum),
                        Lanes::of(l.holdPhase, r.holdPhase),   Lanes::of(l.envelope, r.envelope),
                        Lanes::of(l.filterLow, r.filterLow),   Lanes::of(l.filterBand, r.filterBand)};
}

inline void storeLanes(const ChannelLanes& c, ChannelState& l, ChannelState& r)
{
    const struct {
        Lanes ChannelLanes::*lanes;
        double ChannelState::*field;
    } fields[] = {{&ChannelLanes::heldNewest, &ChannelState::heldNewest},
                  {&ChannelLanes::heldMiddle, &ChannelState::heldMiddle},
                  {&ChannelLanes::heldOldest, &ChannelState::heldOldest},
                  {&ChannelLanes::holdSum, &ChannelState::holdSum},
                  {&ChannelLanes::holdPhase, &ChannelState::holdPhase},
                  {&ChannelLanes::envelope, &ChannelState::envelope},
                  {&ChannelLanes::filterLow, &ChannelState::filterLow},
                  {&ChannelLanes::filterBand, &ChannelState::filterBand}};
    for (const auto& f : fields) {
        l.*f.field = (c.*f.lanes).left();
        r.*f.field = (c.*f.lanes).right();
    }
}

// Inputs quieter than the threshold (zeros and subnormals included) become a
// tiny positive noise value, so the envelope and the filter states are driven
// by at least ~1e-13 and never decay into subnormal numbers. A NaN or an
// infinity is no signal either and is replaced the same way, so it cannot
// reach the state.
inline Lanes guardQuiet(Lanes x, Lanes noiseValue)
{
    const Lanes magnitude = abs(x);
    const LaneMask usable =
        (magnitude >= Lanes::both(kQuietThreshold)) & (magnitude <= Lanes::both(DBL_MAX));
    return select(usable, x, noiseValue * Lanes::both(kNoiseScale));
}

// Envelope, hold, smoothing and filter: the recurrence, for both channels.
// The envelope follows `key` (the guarded input itself, unless keyed), the
// filter takes x. Every clamp bound is a number other than zero (|key| is one
// after the guard),
// so maxOf and minOf are the library's fmax and fmin; only minCutoff can be
// zero or NaN (at an infinite or NaN sample rate), and then kLibraryFloor
// leaves that clamp to the library. `meter.stage` sees the frame's smoothed
// envelope, cutoff and damping; NoStageMeter's (engine/stage_meter.h) does
// nothing and costs nothing.
template <bool kLibraryFloor, class Meter>
inline void channelStage(ChannelLanes& c, const BlockLanes& block, Lanes cutoffBase,
                         Lanes dampingBase, Lanes x, Lanes key, Meter& meter)
{
    const Lanes one = Lanes::both(1.0);
    c.envelope = maxOf(c.envelope - block.releaseStep, abs(key));
    c.holdPhase = c.holdPhase + block.attackStep;
    c.holdSum = c.holdSum + block.attackStep * c.envelope;
    const LaneMask hold = c.holdPhase > one;
    if (any(hold)) {  // once per hold period
        c.heldOldest = select(hold, c.heldMiddle, c.heldOldest);
        c.heldMiddle = select(hold, c.heldNewest, c.heldMiddle);
        c.heldNewest = select(hold, c.holdSum, c.heldNewest);
        c.holdPhase = select(hold, c.holdPhase - one, c.holdPhase);
        c.holdSum = select(hold, Lanes::both(0.0), c.holdSum);
    }

    // Uniform quadratic B-spline through the three held values, in this grouping.
    const Lanes p = c.holdPhase;
    const Lanes q = one - p;
    const Lanes smoothedEnvelope =
        (((q * c.heldOldest + p * c.heldMiddle) * q + c.heldMiddle) +
         (p * c.heldNewest + q * c.heldMiddle) * p) *
        Lanes::both(0.5);

    const Lanes movedCutoff = smoothedEnvelope * block.freqDepth + cutoffBase;
    const Lanes cutoff = minOf(kLibraryFloor ? libraryMax(movedCutoff, block.minCutoff)
                                             : maxOf(movedCutoff, block.minCutoff),
                               Lanes::both(kMaxCutoff));
    const Lanes damping =
        minOf(maxOf(smoothedEnvelope * block.resDepth + dampingBase, Lanes::both(kMinDamping)), one);
    meter.stage(smoothedEnvelope, cutoff, damping);

    // Chamberlin state-variable filter: low-pass from the old band-pass state,
    // then band-pass from the new low-pass and the old band-pass state.
    const Lanes band = c.filterBand;
    c.filterLow = c.filterLow + cutoff * band;
    c.filterBand = band + cutoff * ((damping * x - c.filterLow) - damping * band);

    // Each setting of the coefficients is stable, but a fast envelope that
    // switches them frame by frame can make the recurrence grow without bound
    // from full-scale input, and an enormous sample overflows it. A filter
    // past the bound (or NaN) has left audio for good: that channel starts
    // again at once from its construction values, its noise state kept, so
    // neither this frame's output nor a later one runs away.
    const LaneMask bounded = (abs(c.filterLow) <= Lanes::both(kFilterBound)) &
                             (abs(c.filterBand) <= Lanes::both(kFilterBound));
    if (!all(bounded)) {  // rare: the construction values are made only here
        const ChannelState initial = initialEngineState(1u, 1u).left;  // noise lives elsewhere
        const ChannelLanes fresh = lanesOf(initial, initial);
        Lanes ChannelLanes::*const fields[] = {
            &ChannelLanes::heldNewest, &ChannelLanes::heldMiddle, &ChannelLanes::heldOldest,
            &ChannelLanes::holdSum,    &ChannelLanes::holdPhase,  &ChannelLanes::envelope,
            &ChannelLanes::filterLow,  &ChannelLanes::filterBand};
        for (Lanes ChannelLanes::*field : fields) {
            c.*field = select(bounded, c.*field, fresh.*field);
        }
    }
}
