// The envelope filter: block processing over one engine state, shared by
// the 32-bit and the 64-bit path. Knows nothing of the plug-in format.
#pragma once

#include <cstdint>

#include "engine/meter.h"
#include "params/parameters.h"

// One channel's state; both channels have the same, independent fields.
struct ChannelState {
    double heldNewest;   // hold average of the most recent completed period
    double heldMiddle;
    double heldOldest;
    double holdSum;      // attackStep x envelope summed since the last hold
    double holdPhase;    // position within the hold period, in (0, 1] after a frame
    double envelope;     // peak envelope
    double filterLow;    // state-variable filter, low-pass state
    double filterBand;   // state-variable filter, band-pass state
    std::uint32_t noiseState;  // xorshift state, never 0
};

// Everything that persists from block to block. Three control ramps (from the
// value at a block's start to the value at its end) are shared by both channels.
struct EngineState {
    ChannelState left;
    ChannelState right;
    double freqFrom, freqTo;  // base cutoff
    double resFrom, resTo;    // base damping
    double gainFrom, gainTo;  // output gain
};

// The state after construction; the seeds must not be 0.
EngineState initialEngineState(std::uint32_t seedLeft, std::uint32_t seedRight);

// One block. Reads each parameter and the sample rate once, in the block
// set-up; with frames <= 0 only the set-up runs (the ramps still shift).
// Outputs may be the inputs, also crosswise.
// `keys` is what each channel's envelope follows: null, the channel's own
// input (plain Lumpet); else one pointer per channel, a null one being a
// silent key, exactly as a key of zeros. Outputs may be the keys too.
// With a meter, the block hands it a point every kMeterFrames frames and at
// its last frame, the values the filter ran with at that frame; the output is
// the same bits with or without.
// Audio thread: no allocation, no lock, no call to the host or the system.
void processBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                  const float* const* inputs, float* const* outputs, std::int32_t frames,
                  const float* const* keys = nullptr, const MeterSink* meter = nullptr);
void processBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                  const double* const* inputs, double* const* outputs, std::int32_t frames,
                  const double* const* keys = nullptr, const MeterSink* meter = nullptr);

// The rate the engine runs at for a host's sample rate. The engine keeps its
// filter stable for any rate of +0 Hz or more. Below 0 (-0 and NaN included)
// its lowest cutoff turns negative, the envelope can then pull the filter's
// coefficient below 0 and the filter overflows. Such a rate is no rate at
// all, so the engine runs as it does at +0 Hz; what the host set is kept
// where the host reads it back.
constexpr float engineSampleRate(float hostRate)
{
    return hostRate > 0.0f ? hostRate : 0.0f;
}

// One step of the 32-bit xorshift generator.
constexpr std::uint32_t nextNoise(std::uint32_t s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
