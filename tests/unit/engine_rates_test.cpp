// Sample rates that make the cutoff's lower bound zero or NaN, where the
// engine leaves that clamp to the library: still the plain model's bits.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/reference_engine.h"

namespace {

template <typename Sample>
bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0;
}

template <typename Sample>
void expectModelBits(float sampleRate, reference::Parameters p)
{
    reference::Engine model(0x9e3779b9u, 0x7f4a7c15u);
    model.sampleRate = sampleRate;
    model.parameters = p;
    EngineState state = initialEngineState(0x9e3779b9u, 0x7f4a7c15u);
    const ParameterValues values{p.attack, p.release, p.baseFrq, p.moveFrq, p.baseRes, p.moveRes, p.output};

    const int frames = 300;
    std::vector<Sample> left(frames), right(frames);
    for (int block = 0; block < 8; ++block) {
        for (int i = 0; i < frames; ++i) {
            const int n = block * frames + i;
            left[i] = static_cast<Sample>(0.6 * ((n * 7919) % 1000 - 500) / 500.0);
            right[i] = (n / 50) % 2 ? static_cast<Sample>(0) : static_cast<Sample>(-0.4 + 0.001 * (n % 800));
        }
        std::vector<Sample> modelLeft = left, modelRight = right;
        const Sample* in[2] = {left.data(), right.data()};
        Sample* out[2] = {left.data(), right.data()};
        processBlock(state, values, sampleRate, in, out, frames);
        if constexpr (sizeof(Sample) == sizeof(float)) {
            model.processFloat(modelLeft.data(), modelRight.data(), frames);
        } else {
            model.processDouble(modelLeft.data(), modelRight.data(), frames);
        }
        ASSERT_TRUE(sameBits(left, modelLeft)) << "left, block " << block;
        ASSERT_TRUE(sameBits(right, modelRight)) << "right, block " << block;
    }
}

const float kRates[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), -44100.0f};

// baseFrq below 1 makes the base cutoff zero at +inf and NaN at a NaN rate;
// at 1 it stays 1.225, so that a NaN bound meets a number.
const reference::Parameters kParameterSets[] = {
    {0.4f, 0.6f, 0.55f, 0.2f, 0.35f, 0.7f, 1.0f},
    {0.4f, 0.6f, 1.0f, 0.1f, 0.35f, 0.7f, 1.0f},
    {0.3f, 0.7f, 2.0f, 0.9f, 0.5f, 0.8f, 0.9f},
    {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
};

}  // namespace

TEST(EngineOddRates, BothPathsGiveTheModelsBits)
{
    for (float rate : kRates) {
        for (const reference::Parameters& p : kParameterSets) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << ", baseFrq " << p.baseFrq);
            expectModelBits<float>(rate, p);
            expectModelBits<double>(rate, p);
        }
    }
}
