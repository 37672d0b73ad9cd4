#include "engine/engine.h"

#include <cfloat>
#include <cmath>

#include "engine/exact_math.h"

namespace {

constexpr double kInverse44100 = 2.2675736961451248e-05;  // the double nearest 1/44100
constexpr double kQuietThreshold = 1.18e-23;
constexpr double kNoiseScale = 1.18e-17;
constexpr double kMaxCutoff = 1.225;
constexpr double kMinDamping = 0.001;

// Values computed once per block from the parameters and the sample rate.
struct BlockSetup {
    double attackStep;
    double releaseStep;
    double freqDepth;
    double resDepth;
    double minCutoff;
};

// Values of one frame, shared by both channels.
struct FrameControls {
    double cutoffBase;
    double dampingBase;
    double gain;
};

BlockSetup setUpBlock(EngineState& state, const ParameterValues& shared, float sampleRate,
                      std::int32_t frames)
{
    const ParameterValues p = shared;  // each parameter is read once per block
    const double overallScale = static_cast<double>(sampleRate) * kInverse44100;
    BlockSetup block{};
    block.attackStep =
        std::fmin(std::fmax(std::pow(1.0 - p.attack, 6.0) / overallScale, 0.00001), 1.0);
    block.releaseStep =
        std::fmin(std::fmax(std::pow(1.0 - p.release, 6.0) / overallScale, 0.00001), 1.0);

    state.freqFrom = state.freqTo;
    state.resFrom = state.resTo;
    state.gainFrom = state.gainTo;

    state.freqTo = std::pow(static_cast<double>(p.baseFrq), overallScale + 1.0) * 1.225;
    block.freqDepth = 2.0 * p.moveFrq - 1.0;
    state.resTo = std::pow(1.0 - p.baseRes, 2.0);
    if (state.resTo < kMinDamping) {
        state.resTo = kMinDamping;
    }
    block.resDepth = 1.0 - 2.0 * p.moveRes;
    state.gainTo = p.output / std::sqrt(state.resTo);
    if (frames > 0) {
        block.minCutoff = 0.004 / overallScale;
    }
    return block;
}

// Inputs quieter than the threshold (zeros and subnormals included) become a
// tiny positive noise value, so the envelope and the filter states are driven
// by at least ~1e-13 and never decay into subnormal numbers. A NaN or an
// infinity is no signal either and is replaced the same way, so it cannot
// reach the state.
inline double guardQuiet(double x, std::uint32_t noiseState)
{
    const double magnitude = std::fabs(x);
    const bool usable = magnitude >= kQuietThreshold && magnitude <= DBL_MAX;
    return usable ? x : static_cast<double>(noiseState) * kNoiseScale;
}

inline double channelStage(ChannelState& c, const BlockSetup& block, const FrameControls& f,
                           double x)
{
    c.envelope = maxOf(c.envelope - block.releaseStep, std::fabs(x));
    c.holdPhase = c.holdPhase + block.attackStep;
    c.holdSum = c.holdSum + block.attackStep * c.envelope;
    if (c.holdPhase > 1.0) {
        c.heldOldest = c.heldMiddle;
        c.heldMiddle = c.heldNewest;
        c.heldNewest = c.holdSum;
        c.holdPhase = c.holdPhase - 1.0;
        c.holdSum = 0.0;
    }

    // Uniform quadratic B-spline through the three held values, in this grouping.
    const double p = c.holdPhase;
    const double q = 1.0 - p;
    const double smoothedEnvelope =
        (((q * c.heldOldest + p * c.heldMiddle) * q + c.heldMiddle) +
         (p * c.heldNewest + q * c.heldMiddle) * p) *
        0.5;

    const double cutoff =
        minOf(maxOf(smoothedEnvelope * block.freqDepth + f.cutoffBase, block.minCutoff), kMaxCutoff);
    const double damping =
        minOf(maxOf(smoothedEnvelope * block.resDepth + f.dampingBase, kMinDamping), 1.0);

    // Chamberlin state-variable filter: low-pass from the old band-pass state,
    // then band-pass from the new low-pass and the old band-pass state.
    const double band = c.filterBand;
    c.filterLow = c.filterLow + cutoff * band;
    c.filterBand = band + cutoff * ((damping * x - c.filterLow) - damping * band);

    return (c.filterLow - std::sin(c.filterBand * 0.5)) * f.gain;
}

// Just under one unit in the last place of the float result, taken from the
// exponent of y rounded to float.
inline double dither(double y, std::uint32_t noiseState)
{
    return y + ditherScale(y) * ((static_cast<double>(noiseState) - 2147483647.0) * 5.5e-36);
}

inline void storeSample(float& out, double y, std::uint32_t noiseState)
{
    out = static_cast<float>(dither(y, noiseState));
}

inline void storeSample(double& out, double y, std::uint32_t /*noiseState*/)
{
    out = y;
}

ChannelState initialChannel(std::uint32_t seed)
{
    ChannelState c{};
    c.holdPhase = 1.0;  // the first frame ever processed makes a hold at once
    c.noiseState = seed;
    return c;
}

// A finite input can still overflow the filter (an enormous sample): a channel
// whose state is no longer finite starts again from its construction values,
// keeping its noise state, instead of giving NaN or infinity for good.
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

template <typename Sample>
void runBlock(EngineState& shared, const ParameterValues& values, float sampleRate,
              const Sample* const* inputs, Sample* const* outputs, std::int32_t frames)
{
    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];
    const BlockSetup block = setUpBlock(shared, values, sampleRate, frames);
    if (frames <= 0) {
        return;
    }

    EngineState state = shared;  // the frame loop works on locals, written back at the end
    const double count = frames;
    for (std::int32_t i = 0; i < frames; ++i) {
        // Both inputs of the frame are read before either output is written,
        // so an output array may be either input array.
        double xL = inL[i];
        double xR = inR[i];
        xL = guardQuiet(xL, state.left.noiseState);
        xR = guardQuiet(xR, state.right.noiseState);

        const double r = static_cast<double>(frames - 1 - i) / count;
        const double q = 1.0 - r;
        const FrameControls f{q * state.freqTo + r * state.freqFrom,
                              q * state.resTo + r * state.resFrom,
                              r * state.gainFrom + q * state.gainTo};

        const double yL = channelStage(state.left, block, f, xL);
        const double yR = channelStage(state.right, block, f, xR);
        state.left.noiseState = nextNoise(state.left.noiseState);
        state.right.noiseState = nextNoise(state.right.noiseState);
        storeSample(outL[i], yL, state.left.noiseState);
        storeSample(outR[i], yR, state.right.noiseState);
    }
    recoverIfNotFinite(state.left);  // once per block, not per frame
    recoverIfNotFinite(state.right);
    shared = state;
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
                  const float* const* inputs, float* const* outputs, std::int32_t frames)
{
    runBlock(state, values, sampleRate, inputs, outputs, frames);
}

void processBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                  const double* const* inputs, double* const* outputs, std::int32_t frames)
{
    runBlock(state, values, sampleRate, inputs, outputs, frames);
}
