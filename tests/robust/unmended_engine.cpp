#include "tests/robust/unmended_engine.h"

#include <cmath>

namespace {

struct Block {
    double attackStep, releaseStep, freqDepth, resDepth, minCutoff;
};

struct Frame {
    double cutoffBase, dampingBase, gain;
};

double channelStage(ChannelState& c, const Block& b, const Frame& f, double x)
{
    c.envelope = std::fmax(c.envelope - b.releaseStep, std::fabs(x));
    c.holdPhase = c.holdPhase + b.attackStep;
    c.holdSum = c.holdSum + b.attackStep * c.envelope;
    if (c.holdPhase > 1.0) {
        c.heldOldest = c.heldMiddle;
        c.heldMiddle = c.heldNewest;
        c.heldNewest = c.holdSum;
        c.holdPhase = c.holdPhase - 1.0;
        c.holdSum = 0.0;
    }
    const double p = c.holdPhase;
    const double q = 1.0 - p;
    const double smoothed =
        (((q * c.heldOldest + p * c.heldMiddle) * q + c.heldMiddle) +
         (p * c.heldNewest + q * c.heldMiddle) * p) *
        0.5;
    const double cutoff =
        std::fmin(std::fmax(smoothed * b.freqDepth + f.cutoffBase, b.minCutoff), 1.225);
    const double damping = std::fmin(std::fmax(smoothed * b.resDepth + f.dampingBase, 0.001), 1.0);
    const double band = c.filterBand;
    c.filterLow = c.filterLow + cutoff * band;
    c.filterBand = band + cutoff * ((damping * x - c.filterLow) - damping * band);
    return (c.filterLow - std::sin(c.filterBand * 0.5)) * f.gain;
}

void store(float& out, double y, std::uint32_t noise)
{
    int e = 0;
    std::frexp(static_cast<double>(static_cast<float>(y)), &e);
    out = static_cast<float>(
        y + std::pow(2.0, e + 62) * ((static_cast<double>(noise) - 2147483647.0) * 5.5e-36));
}

void store(double& out, double y, std::uint32_t /*noise*/)
{
    out = y;
}

template <typename Sample>
void run(EngineState& s, const ParameterValues& v, float sampleRate, const Sample* const* in,
         Sample* const* out, std::int32_t frames)
{
    const double scale = static_cast<double>(sampleRate) * 2.2675736961451248e-05;
    Block b{};
    b.attackStep = std::fmin(std::fmax(std::pow(1.0 - v.attack, 6.0) / scale, 0.00001), 1.0);
    b.releaseStep = std::fmin(std::fmax(std::pow(1.0 - v.release, 6.0) / scale, 0.00001), 1.0);
    s.freqFrom = s.freqTo;
    s.resFrom = s.resTo;
    s.gainFrom = s.gainTo;
    s.freqTo = std::pow(static_cast<double>(v.baseFrq), scale + 1.0) * 1.225;
    b.freqDepth = 2.0 * v.moveFrq - 1.0;
    s.resTo = std::pow(1.0 - v.baseRes, 2.0);
    if (s.resTo < 0.001) {
        s.resTo = 0.001;
    }
    b.resDepth = 1.0 - 2.0 * v.moveRes;
    s.gainTo = v.output / std::sqrt(s.resTo);
    if (frames <= 0) {
        return;
    }
    b.minCutoff = 0.004 / scale;

    for (std::int32_t i = 0; i < frames; ++i) {
        double xL = in[0][i];
        double xR = in[1][i];
        if (std::fabs(xL) < 1.18e-23) {
            xL = static_cast<double>(s.left.noiseState) * 1.18e-17;
        }
        if (std::fabs(xR) < 1.18e-23) {
            xR = static_cast<double>(s.right.noiseState) * 1.18e-17;
        }
        const double r = static_cast<double>(frames - 1 - i) / static_cast<double>(frames);
        const double q = 1.0 - r;
        const Frame f{q * s.freqTo + r * s.freqFrom, q * s.resTo + r * s.resFrom,
                      r * s.gainFrom + q * s.gainTo};
        const double yL = channelStage(s.left, b, f, xL);
        const double yR = channelStage(s.right, b, f, xR);
        s.left.noiseState = nextNoise(s.left.noiseState);
        s.right.noiseState = nextNoise(s.right.noiseState);
        store(out[0][i], yL, s.left.noiseState);
        store(out[1][i], yR, s.right.noiseState);
    }
}

}  // namespace

void unmendedBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                   const float* const* inputs, float* const* outputs, std::int32_t frames)
{
    run(state, values, sampleRate, inputs, outputs, frames);
}

void unmendedBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                   const double* const* inputs, double* const* outputs, std::int32_t frames)
{
    run(state, values, sampleRate, inputs, outputs, frames);
}
