// Small helpers shared by the robustness tests: noise, parameter sets and
// sample checks. Everything here runs outside any processing call.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/plugin_host.h"

namespace robust {

constexpr VstInt32 kOutputIndex = 6;  // the host knows parameters by number only

// Uniform noise of the given amplitude from a linear congruential generator.
template <typename Sample>
void fillNoise(std::vector<Sample>& samples, std::uint32_t& seed, double amplitude = 1.0)
{
    for (Sample& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<Sample>(amplitude * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0));
    }
}

// A value in 0..1 from the generator.
inline float unitValue(std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777215.0f;
}

// Sets the seven parameters from values[0..6].
inline void setAll(testhost::Effect& effect, const float* values)
{
    for (VstInt32 i = 0; i < 7; ++i) {
        effect.setParameter(i, values[i]);
    }
}

template <typename Sample>
bool finiteAndNormal(Sample s)
{
    const int kind = std::fpclassify(s);
    return kind == FP_NORMAL || kind == FP_ZERO;
}

// One block of `frames` on the path of Sample, on buffers made beforehand.
template <typename Sample>
struct Block {
    std::vector<Sample> inL, inR, outL, outR;
    explicit Block(std::size_t frames) : inL(frames), inR(frames), outL(frames), outR(frames) {}

    void run(testhost::Effect& effect, std::int32_t frames)
    {
        Sample* in[2] = {inL.data(), inR.data()};
        Sample* out[2] = {outL.data(), outR.data()};
        if constexpr (sizeof(Sample) == sizeof(float)) {
            effect.processReplacing(in, out, frames);
        } else {
            effect.processDoubleReplacing(in, out, frames);
        }
    }

    // Index of the first output sample of the first `frames` that is not
    // finite and normal (zeros pass), or -1.
    long firstAbnormal(std::int32_t frames) const
    {
        for (std::int32_t i = 0; i < frames; ++i) {
            if (!finiteAndNormal(outL[i]) || !finiteAndNormal(outR[i])) {
                return i;
            }
        }
        return -1;
    }

    bool allFinite(std::int32_t frames) const
    {
        for (std::int32_t i = 0; i < frames; ++i) {
            if (!std::isfinite(static_cast<double>(outL[i])) ||
                !std::isfinite(static_cast<double>(outR[i]))) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace robust
