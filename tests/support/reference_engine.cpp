/*
 * Computes the expected output of the envelope filter, in place, frame by frame. For each block,
 * setUp turns the parameters into step sizes and new targets, and run ramps cutoff, damping and
 * gain from the previous targets to these. Each sample passes guard, then stage, which updates the
 * channel's envelope, smoothing and filter; the float path adds dither at the end. Channel state,
 * noise and targets persist between calls, so a comparison needs the same seeds, the same block
 * sizes and the same parameter changes.
 */
#include "tests/support/reference_engine.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace reference {

namespace {

// Zero maps to zero, so a channel needs a non-zero seed; from there the state does not reach zero.
std::uint32_t xorshift(std::uint32_t s)
{
    s = s ^ (s << 13);
    s = s ^ (s >> 17);
    s = s ^ (s << 5);
    return s;
}

bool finite(const Channel& c)
{
    return std::isfinite(c.heldNewest) && std::isfinite(c.heldMiddle) &&
           std::isfinite(c.heldOldest) && std::isfinite(c.holdSum) && std::isfinite(c.holdPhase) &&
           std::isfinite(c.envelope) && std::isfinite(c.filterLow) && std::isfinite(c.filterBand);
}

double guard(double x, std::uint32_t noise, bool mended)
{
    // Near-silence is replaced by noise of at most about 5.1e-8. A NaN fails the magnitude
    // comparison, so without mended it passes through unchanged, as infinities do.
    if (std::fabs(x) < 1.18e-23 || (mended && (std::isnan(x) || std::isinf(x)))) {
        return static_cast<double>(noise) * 1.18e-17;
    }
    return x;
}

double stage(Channel& c, const BlockValues& b, double cutoffBase, double dampingBase, double gain,
             double x, bool mended, double (&seen)[3])
{
    // Rises to a louder sample at once and falls by a fixed step per frame. fmax drops a NaN
    // operand, so a NaN sample leaves the envelope falling.
    c.envelope = std::fmax(c.envelope - b.releaseStep, std::fabs(x));
    // holdSum averages the envelope over one hold period: with a step of 0.25, four frames each
    // add a quarter. The phase starts at 1.0, so the very first frame already completes a hold.
    c.holdPhase = c.holdPhase + b.attackStep;
    c.holdSum = c.holdSum + b.attackStep * c.envelope;
    if (c.holdPhase > 1.0) {
        c.heldOldest = c.heldMiddle;
        c.heldMiddle = c.heldNewest;
        c.heldNewest = c.holdSum;
        // Keeps the overshoot, so periods that are not a whole number of frames stay right on
        // average.
        c.holdPhase = c.holdPhase - 1.0;
        c.holdSum = 0;
    }
    // Blends the three holds without a jump when they shift. At p = 1 the result is the mean of
    // middle and newest, and after the shift p = 0 gives the mean of oldest and middle, which are
    // those same two values.
    double p = c.holdPhase;
    double q = 1.0 - p;
    double smoothedEnvelope =
        (((q * c.heldOldest + p * c.heldMiddle) * q + c.heldMiddle) + (p * c.heldNewest + q * c.heldMiddle) * p) * 0.5;
    double cutoff = std::fmin(std::fmax(smoothedEnvelope * b.freqDepth + cutoffBase, b.minCutoff), 1.225);
    double damping = std::fmin(std::fmax(smoothedEnvelope * b.resDepth + dampingBase, 0.001), 1.0);
    seen[0] = smoothedEnvelope;
    seen[1] = cutoff;
    seen[2] = damping;
    // The low state moves with the old band, then the band uses the new low and the old band.
    // Swapping the two updates changes the result.
    double oldBand = c.filterBand;
    c.filterLow = c.filterLow + cutoff * oldBand;
    c.filterBand = oldBand + cutoff * ((damping * x - c.filterLow) - damping * oldBand);
    // A filter state past 1e10 in magnitude, or NaN: the channel starts again.
    if (mended && !(std::fabs(c.filterLow) <= 1e10 && std::fabs(c.filterBand) <= 1e10)) {
        // The noise state must survive the reset: Channel's default of 0 would stop the generator
        // for good. The values in seen stay those from before the reset.
        const std::uint32_t keep = c.noiseState;
        c = Channel{};
        c.noiseState = keep;
    }
    return (c.filterLow - std::sin(c.filterBand * 0.5)) * gain;
}

float ditherAndRound(double y, std::uint32_t s)
{
    int e = 0;
    // The dither follows the exponent of the float result. For y = 1.0, e is 1 and the noise
    // reaches about 1.09e-7 either way, a little under the float spacing of 1.19e-7 above 1.0.
    std::frexp(static_cast<double>(static_cast<float>(y)), &e);
    y = y + std::pow(2.0, e + 62) * ((static_cast<double>(s) - 2147483647.0) * 5.5e-36);
    return static_cast<float>(y);
}

}  // namespace

Engine::Engine(std::uint32_t seedLeft, std::uint32_t seedRight)
{
    left.noiseState = seedLeft;
    right.noiseState = seedRight;
}

BlockValues Engine::setUp(int frames)
{
    BlockValues b{};
    // About 1.0 at 44100 Hz and 2.0 at 88200, so the steps below shrink as the rate grows and
    // times stay equal in seconds. An attack of 0.5 at 44100 gives 0.5^6, a hold of 64 frames.
    b.overallScale = static_cast<double>(sampleRate) * 2.2675736961451248e-05;
    b.attackStep = std::fmin(std::fmax(std::pow(1.0 - parameters.attack, 6.0) / b.overallScale, 0.00001), 1.0);
    b.releaseStep = std::fmin(std::fmax(std::pow(1.0 - parameters.release, 6.0) / b.overallScale, 0.00001), 1.0);
    // The old targets become the ramp's start, so this has to come before new ones are computed. A
    // call with 0 frames moves them too, and the next block then starts at the new values without
    // a ramp.
    freqFrom = freqTo;
    resFrom = resTo;
    gainFrom = gainTo;
    freqTo = std::pow(static_cast<double>(parameters.baseFrq), b.overallScale + 1.0) * 1.225;
    b.freqDepth = 2 * static_cast<double>(parameters.moveFrq) - 1;
    resTo = std::pow(1.0 - parameters.baseRes, 2.0);
    // The floor bounds the gain below, which divides by the root of this value: at 0.001 it is
    // about 31.6 times the output setting.
    if (resTo < 0.001) {
        resTo = 0.001;
    }
    b.resDepth = 1 - 2 * static_cast<double>(parameters.moveRes);
    gainTo = parameters.output / std::sqrt(resTo);
    if (frames > 0) {
        b.minCutoff = 0.004 / b.overallScale;
    }
    return b;
}

template <typename Sample>
BlockValues Engine::run(Sample* l, Sample* r, int frames)
{
    const BlockValues b = setUp(frames);
    for (int i = 0; i < frames; ++i) {
        double xL = guard(l[i], left.noiseState, mended);
        double xR = guard(r[i], right.noiseState, mended);
        // Share of the old targets left in this frame. With 4 frames it runs 0.75, 0.5, 0.25, 0,
        // so the last frame sits exactly on the new targets.
        double rf = static_cast<double>(frames - 1 - i) / static_cast<double>(frames);
        double one = 1 - rf;
        double cutoffBase = one * freqTo + rf * freqFrom;
        double dampingBase = one * resTo + rf * resFrom;
        double gain = rf * gainFrom + one * gainTo;
        double seenL[3], seenR[3];
        double yL = stage(left, b, cutoffBase, dampingBase, gain, xL, mended, seenL);
        double yR = stage(right, b, cutoffBase, dampingBase, gain, xR, mended, seenR);
        if (trace != nullptr) {
            trace->push_back(FrameValues{{seenL[0], seenR[0]}, {seenL[1], seenR[1]}, {seenL[2], seenR[2]}});
        }
        // Order matters: guard has used the state before this step, and the dither uses the one
        // after. The double path advances it as well, although it adds no dither.
        left.noiseState = xorshift(left.noiseState);
        right.noiseState = xorshift(right.noiseState);
        if constexpr (std::is_same_v<Sample, float>) {
            l[i] = ditherAndRound(yL, left.noiseState);
            r[i] = ditherAndRound(yR, right.noiseState);
        } else {
            l[i] = yL;
            r[i] = yR;
        }
    }
    // stage resets on the filter state alone. This also catches a non-finite envelope or hold, but
    // only once the whole block is written.
    if (mended && frames > 0) {
        for (Channel* c : {&left, &right}) {
            if (!finite(*c)) {
                const std::uint32_t keep = c->noiseState;
                *c = Channel{};
                c->noiseState = keep;
            }
        }
    }
    return b;
}

BlockValues Engine::processFloat(float* l, float* r, int frames)
{
    return run(l, r, frames);
}

BlockValues Engine::processDouble(double* l, double* r, int frames)
{
    return run(l, r, frames);
}

void drawSeeds(std::uint32_t& left, std::uint32_t& right)
{
    for (std::uint32_t* seed : {&left, &right}) {
        *seed = 1;
        // Negating wraps to the top of the range: 1 becomes 4294967295, while 0 stays 0 and is
        // drawn again. Each draw uses up rand(), so call srand again before an instance should
        // draw the same pair.
        while (*seed < 16386u) {
            *seed = 0u - static_cast<std::uint32_t>(std::rand());
        }
    }
}

}  // namespace reference
