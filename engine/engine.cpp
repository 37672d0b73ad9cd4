#include "engine/engine.h"

#include <cmath>

#include "engine/channel_stage.h"
#include "engine/coefficients.h"
#include "engine/exact_math.h"
#include "engine/lanes.h"
#include "engine/stage_meter.h"

namespace {

constexpr std::int32_t kRunFrames = 128;  // frames per run of the recurrence (results on the stack)

// Values computed once per block from the parameters and the sample rate.
struct BlockSetup {
    double attackStep;
    double releaseStep;
    double freqDepth;
    double resDepth;
    double minCutoff;
};

BlockSetup setUpBlock(EngineState& state, const ParameterValues& shared, float sampleRate,
                      std::int32_t frames)
{
    const ParameterValues p = shared;  // each parameter is read once per block
    const double overallScale = overallScaleOf(sampleRate);
    BlockSetup block{};
    block.attackStep =
        std::fmin(std::fmax(std::pow(1.0 - p.attack, 6.0) / overallScale, 0.00001), 1.0);
    block.releaseStep =
        std::fmin(std::fmax(std::pow(1.0 - p.release, 6.0) / overallScale, 0.00001), 1.0);

    state.freqFrom = state.freqTo;
    state.resFrom = state.resTo;
    state.gainFrom = state.gainTo;

    state.freqTo = baseCutoffOf(p.baseFrq, overallScale);
    block.freqDepth = 2.0 * p.moveFrq - 1.0;
    state.resTo = baseDampingOf(p.baseRes, kMinDamping);
    block.resDepth = 1.0 - 2.0 * p.moveRes;
    state.gainTo = p.output / std::sqrt(state.resTo);
    if (frames > 0) {
        block.minCutoff = minCutoffOf(overallScale);
    }
    return block;
}

BlockLanes lanesOf(const BlockSetup& b)
{
    return BlockLanes{Lanes::both(b.attackStep), Lanes::both(b.releaseStep),
                      Lanes::both(b.freqDepth), Lanes::both(b.resDepth),
                      Lanes::both(b.minCutoff)};
}

// What the output stage needs of one frame: nothing of it feeds back into the
// state, so it runs after the recurrence. Index 0 left, 1 right.
struct FrameResult {
    double filterLow[2];
    double halfBand[2];            // filterBand x 0.5, the sine's argument
    double noiseValue[2];          // the advanced noise state, as the dither takes it
    double gain;
};

// The ramped values of the frames of a run, shared by both channels.
struct RunRamps {
    double cutoffBase[kRunFrames];
    double dampingBase[kRunFrames];
};

// The output stage of one frame: the sines from the library, the rest in
// lanes. y = (filterLow - sin(filterBand x 0.5)) x gain.
inline Lanes outputOf(const FrameResult& r)
{
    const Lanes sine = Lanes::of(std::sin(r.halfBand[0]), std::sin(r.halfBand[1]));
    return (Lanes::load(r.filterLow) - sine) * Lanes::both(r.gain);
}

// The 32-bit path adds a dither of just under one unit in the last place of
// the float result, taken from the exponent of y rounded to float.
inline void storeFrame(float* const (&out)[2], std::int32_t i, Lanes y, Lanes noiseValue)
{
    const Lanes noise = (noiseValue - Lanes::both(2147483647.0)) * Lanes::both(5.5e-36);
    storeAsFloats(y + ditherScale(y) * noise, &out[0][i], &out[1][i]);
}

inline void storeFrame(double* const (&out)[2], std::int32_t i, Lanes y, Lanes /*noiseValue*/)
{
    out[0][i] = y.left();
    out[1][i] = y.right();
}

ChannelState initialChannel(std::uint32_t seed)
{
    ChannelState c{};
    c.holdPhase = 1.0;  // the first frame ever processed makes a hold at once
    c.noiseState = seed;
    return c;
}

// The channel stage keeps the filter bounded; the held values can still
// overflow (a long run of enormous samples summed into a hold). A channel
// whose state is no longer finite starts again from its construction values,
// keeping its noise state, instead of carrying infinity for good.
void recoverIfNotFinite(ChannelState& c)
{
    const double fields[] = {c.heldNewest, c.heldMiddle, c.heldOldest, c.holdSum,
                             c.holdPhase,  c.envelope,   c.filterLow,  c.filterBand};
    for (double field : fields) {
        if (!std::isfinite(field)) {
            c = initialChannel(c.noiseState);
            return;
        }
    }
}

// What a silent key channel reads: a run's worth of zeros.
template <typename Sample>
constexpr Sample kSilentRun[kRunFrames] = {};

// The recurrence over frames [start, end) of a block of `frames`, with no
// library call unless kLibraryFloor, so that the state stays in registers.
// The envelope follows `key` (for plain Lumpet the input arrays themselves).
// The meter walks the frames (engine/stage_meter.h).
template <bool kLibraryFloor, typename Sample, class Meter>
void runRecurrence(ChannelLanes& state, NoiseLanes& noise, const BlockLanes& block,
                   const EngineState& ramps, const Sample* const (&in)[2],
                   const Sample* const (&key)[2], std::int32_t start, std::int32_t end,
                   std::int32_t frames, FrameResult* results, Meter& meter)
{
    // The ramps first, in a loop of their own that the compiler vectorizes.
    const double count = frames;
    RunRamps run;
    const double freqFrom = ramps.freqFrom, freqTo = ramps.freqTo;
    const double resFrom = ramps.resFrom, resTo = ramps.resTo;
    const double gainFrom = ramps.gainFrom, gainTo = ramps.gainTo;
    for (std::int32_t i = start; i < end; ++i) {
        const double r = static_cast<double>(frames - 1 - i) / count;
        const double q = 1.0 - r;
        run.cutoffBase[i - start] = q * freqTo + r * freqFrom;
        run.dampingBase[i - start] = q * resTo + r * resFrom;
        results[i - start].gain = r * gainFrom + q * gainTo;
    }

    // Each key channel from the run's first frame on, a silent one from zeros.
    const Sample* const runKey[2] = {key[0] != nullptr ? key[0] + start : kSilentRun<Sample>,
                                     key[1] != nullptr ? key[1] + start : kSilentRun<Sample>};

    ChannelLanes c = state;  // locals: nothing written through a pointer can reach them
    NoiseLanes n = noise;
    Lanes noiseValue = valueOf(n);
    meter.walk(start, end, frames, [&](std::int32_t from, std::int32_t to, auto& stage) {
        for (std::int32_t i = from; i < to; ++i) {
            // Both through the one guard with the same noise: a key equal to the
            // input drives the envelope exactly as the input does.
            const Lanes x = guardQuiet(Lanes::of(in[0][i], in[1][i]), noiseValue);
            const Lanes k =
                guardQuiet(Lanes::of(runKey[0][i - start], runKey[1][i - start]), noiseValue);
            channelStage<kLibraryFloor>(c, block, Lanes::both(run.cutoffBase[i - start]),
                                        Lanes::both(run.dampingBase[i - start]), x, k, stage);
            n = nextNoise(n);
            noiseValue = valueOf(n);

            FrameResult& result = results[i - start];
            c.filterLow.storeTo(result.filterLow);
            (c.filterBand * Lanes::both(0.5)).storeTo(result.halfBand);
            noiseValue.storeTo(result.noiseValue);
        }
    });
    state = c;
    noise = n;
}

template <typename Sample, class Meter>
void runBlock(EngineState& state, const ParameterValues& values, float sampleRate,
              const Sample* const* inputs, Sample* const* outputs, std::int32_t frames,
              const Sample* const* keys, Meter& meter)
{
    const Sample* const in[2] = {inputs[0], inputs[1]};
    Sample* const out[2] = {outputs[0], outputs[1]};
    const Sample* const key[2] = {keys != nullptr ? keys[0] : in[0],
                                  keys != nullptr ? keys[1] : in[1]};
    const BlockSetup setup = setUpBlock(state, values, sampleRate, frames);
    if (frames <= 0) {
        return;
    }
    const BlockLanes block = lanesOf(setup);
    const bool libraryFloor = setup.minCutoff == 0.0 || std::isnan(setup.minCutoff);

    // The frames go in runs: first the recurrence over the run, then the
    // output stage with its sine calls. The run's inputs and keys are all read
    // before any of its outputs is written, so an output array may be any of them.
    ChannelLanes c = lanesOf(state.left, state.right);
    NoiseLanes noise = NoiseLanes::of(state.left.noiseState, state.right.noiseState);
    FrameResult results[kRunFrames];
    for (std::int32_t start = 0; start < frames; start += kRunFrames) {
        const std::int32_t end = frames - start < kRunFrames ? frames : start + kRunFrames;
        if (libraryFloor) {
            runRecurrence<true>(c, noise, block, state, in, key, start, end, frames, results,
                                meter);
        } else {
            runRecurrence<false>(c, noise, block, state, in, key, start, end, frames, results,
                                 meter);
        }
        for (std::int32_t i = start; i < end; ++i) {
            const FrameResult& result = results[i - start];
            storeFrame(out, i, outputOf(result), Lanes::load(result.noiseValue));
        }
    }
    storeLanes(c, state.left, state.right);
    state.left.noiseState = noise.left();
    state.right.noiseState = noise.right();
    recoverIfNotFinite(state.left);  // once per block, not per frame
    recoverIfNotFinite(state.right);
}

// The block with the sink's meter, or with none.
template <typename Sample>
void processWithMeter(EngineState& state, const ParameterValues& values, float sampleRate,
                      const Sample* const* inputs, Sample* const* outputs, std::int32_t frames,
                      const Sample* const* keys, const MeterSink* sink)
{
    if (sink == nullptr) {
        NoMeter none;
        runBlock(state, values, sampleRate, inputs, outputs, frames, keys, none);
    } else {
        SinkMeter meter(*sink, sampleRate);
        runBlock(state, values, sampleRate, inputs, outputs, frames, keys, meter);
    }
}

}  // namespace

EngineState initialEngineState(std::uint32_t seedLeft, std::uint32_t seedRight)
{
    EngineState state{};
    state.left = initialChannel(seedLeft);
    state.right = initialChannel(seedRight);
    state.freqFrom = state.freqTo = 0.5;
    state.resFrom = state.resTo = 0.5;
    state.gainFrom = state.gainTo = 1.0;
    return state;
}

void processBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                  const float* const* inputs, float* const* outputs, std::int32_t frames,
                  const float* const* keys, const MeterSink* meter)
{
    processWithMeter(state, values, sampleRate, inputs, outputs, frames, keys, meter);
}

void processBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                  const double* const* inputs, double* const* outputs, std::int32_t frames,
                  const double* const* keys, const MeterSink* meter)
{
    processWithMeter(state, values, sampleRate, inputs, outputs, frames, keys, meter);
}
