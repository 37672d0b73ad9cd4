// Minutes of exact silence on both paths: the quiet-input guard keeps every
// state field and every output a normal number (or an exact zero), so no
// host slows down on subnormal arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine.h"

namespace {

bool subnormal(double x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

bool anySubnormal(const ChannelState& c)
{
    for (double field : {c.heldNewest, c.heldMiddle, c.heldOldest, c.holdSum, c.holdPhase,
                         c.envelope, c.filterLow, c.filterBand}) {
        if (subnormal(field)) {
            return true;
        }
    }
    return false;
}

bool anySubnormal(const EngineState& s)
{
    return anySubnormal(s.left) || anySubnormal(s.right) || subnormal(s.freqFrom) ||
           subnormal(s.freqTo) || subnormal(s.resFrom) || subnormal(s.resTo) ||
           subnormal(s.gainFrom) || subnormal(s.gainTo);
}

// Processes `seconds` of zeros at 44100 Hz on one path; false at the first
// subnormal state field or output sample.
template <typename Sample>
bool staysNormal(const ParameterValues& values, double seconds)
{
    constexpr std::int32_t kBlock = 512;
    EngineState state = initialEngineState(2718281u, 3141592u);
    std::vector<Sample> zeros(kBlock, Sample(0)), left(kBlock), right(kBlock);
    const Sample* in[2] = {zeros.data(), zeros.data()};
    Sample* out[2] = {left.data(), right.data()};
    const long blocks = static_cast<long>(seconds * 44100.0) / kBlock;
    for (long b = 0; b < blocks; ++b) {
        processBlock(state, values, 44100.0f, in, out, kBlock);
        for (std::int32_t i = 0; i < kBlock; ++i) {
            if (subnormal(static_cast<double>(left[i])) || subnormal(static_cast<double>(right[i]))) {
                ADD_FAILURE() << "subnormal output in block " << b;
                return false;
            }
        }
        if (anySubnormal(state)) {
            ADD_FAILURE() << "subnormal state after block " << b;
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(Silence, TwoMinutesOfZerosLeaveNoSubnormalStateOrOutputOnEitherPath)
{
    const ParameterValues sets[] = {
        {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f},  // defaults
        {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},  // slowest envelope, lowest cutoff, most resonant
        {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},  // fastest envelope, silent output
    };
    for (const ParameterValues& values : sets) {
        EXPECT_TRUE(staysNormal<float>(values, 120.0));
        EXPECT_TRUE(staysNormal<double>(values, 120.0));
    }
}
