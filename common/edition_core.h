// What a VST3 or CLAP instance keeps beside its format's records, and the
// steps both take alike: the parameters, the engine, and the state that
// activation and reset return the engine to.
#pragma once

#include <cstdint>

#include "common/host_value.h"
#include "common/seeds.h"
#include "common/split_block.h"
#include "common/x87_guard.h"
#include "engine/engine.h"
#include "params/parameters.h"

struct EditionCore {
    ParameterValues values;   // written whole, one float at a time
    EngineState engine;       // one writer: the processing call
    EngineState constructed;  // the engine right after construction
    float sampleRate;         // the engine's rate (engineSampleRate of the host's)
};

// Defaults, the instance's two seeds from the library's sequence (left
// first), and 44.1 kHz until the host says otherwise.
inline void initEditionCore(EditionCore& core)
{
    core.values = defaultParameterValues();
    const std::uint32_t seedLeft = drawInstanceSeed();
    const std::uint32_t seedRight = drawInstanceSeed();
    core.constructed = initialEngineState(seedLeft, seedRight);
    core.engine = core.constructed;
    core.sampleRate = 44100.0f;
}

// A host's new rate, as the VST2 edition takes one: the float nearest it,
// and a rate below 0 (or NaN) runs as 0 Hz.
inline void setEditionRate(EditionCore& core, double hostRate)
{
    core.sampleRate = engineSampleRate(nearestFloat(hostRate));
}

// Forgets the history, noise states included; the parameters stay.
inline void resetEditionEngine(EditionCore& core)
{
    core.engine = core.constructed;
}

// One host block split at its changes (see processSplitBlock), at a known
// x87 setting as every VST2 block runs; `keys` and `meter` as
// processSplitBlock takes them. Audio thread: no allocation, lock or system
// call.
template <class Sample, class NextChange>
void processEditionBlock(EditionCore& core, const Sample* const* inputs, Sample* const* outputs,
                         std::uint32_t frames, NextChange&& next,
                         const Sample* const* keys = nullptr, const MeterSink* meter = nullptr)
{
    const X87ControlGuard knownPrecision;  // the host's setting is back on return
    processSplitBlock(core.engine, core.values, core.sampleRate, inputs, outputs, frames, next,
                      keys, meter);
}
