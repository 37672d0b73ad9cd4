// An independent, deliberately plain model of the envelope filter: one frame
// at a time, every step written out as the algorithm states it, with the
// mathematics library's own fmax/fmin/frexp/pow. Tests hold the plug-in to
// it bit for bit; it shares no code with engine/.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

struct Parameters {
    float attack = 0.5f, release = 0.5f, baseFrq = 1.0f, moveFrq = 0.5f, baseRes = 0.0f,
          moveRes = 0.5f, output = 1.0f;
};

struct Channel {
    double heldNewest = 0, heldMiddle = 0, heldOldest = 0, holdSum = 0, holdPhase = 1.0,
           envelope = 0, filterLow = 0, filterBand = 0;
    std::uint32_t noiseState = 0;
};

// What the filter ran with at one frame, index 0 left and 1 right.
struct FrameValues {
    double envelope[2], cutoff[2], damping[2];  // smoothed envelope, clamped cutoff and damping
};

struct BlockValues {
    double overallScale, attackStep, releaseStep, freqDepth, resDepth, minCutoff;
};

class Engine {
public:
    Engine(std::uint32_t seedLeft, std::uint32_t seedRight);

    Parameters parameters;
    float sampleRate = 44100.0f;
    // With false, the arithmetic as it stands without the recovery from
    // non-finite input and state: NaN and infinities pass the quiet-input
    // guard, and nothing ever resets a channel, also not a filter that runs
    // past 1e10 in magnitude.
    bool mended = true;
    Channel left, right;
    double freqFrom = 0.5, freqTo = 0.5, resFrom = 0.5, resTo = 0.5, gainFrom = 1.0, gainTo = 1.0;
    // When set, every frame processed appends its values here.
    std::vector<FrameValues>* trace = nullptr;

    // One block in place on the given channels; returns the block's set-up values.
    BlockValues processFloat(float* l, float* r, int frames);
    BlockValues processDouble(double* l, double* r, int frames);

private:
    BlockValues setUp(int frames);
    template <typename Sample>
    BlockValues run(Sample* l, Sample* r, int frames);
};

// The seeds an instance draws from rand() right now: left first, then right.
void drawSeeds(std::uint32_t& left, std::uint32_t& right);

}  // namespace reference
