// The engine's state, where the binary interface cannot see it.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/reference_engine.h"

namespace {

bool sameState(const EngineState& a, const EngineState& b)
{
    // Field by field: the struct may have padding.
    const ChannelState* ca[] = {&a.left, &a.right};
    const ChannelState* cb[] = {&b.left, &b.right};
    for (int c = 0; c < 2; ++c) {
        const double fa[] = {ca[c]->heldNewest, ca[c]->heldMiddle, ca[c]->heldOldest, ca[c]->holdSum,
                             ca[c]->holdPhase, ca[c]->envelope, ca[c]->filterLow, ca[c]->filterBand};
        const double fb[] = {cb[c]->heldNewest, cb[c]->heldMiddle, cb[c]->heldOldest, cb[c]->holdSum,
                             cb[c]->holdPhase, cb[c]->envelope, cb[c]->filterLow, cb[c]->filterBand};
        if (std::memcmp(fa, fb, sizeof fa) != 0 || ca[c]->noiseState != cb[c]->noiseState) {
            return false;
        }
    }
    const double ra[] = {a.freqFrom, a.freqTo, a.resFrom, a.resTo, a.gainFrom, a.gainTo};
    const double rb[] = {b.freqFrom, b.freqTo, b.resFrom, b.resTo, b.gainFrom, b.gainTo};
    return std::memcmp(ra, rb, sizeof ra) == 0;
}

}  // namespace

// For inputs exactly representable as floats both paths compute the same
// values and leave the same state, noise states included.
TEST(EnginePaths, LeaveTheSameStateAfterEveryBlock)
{
    EngineState viaFloat = initialEngineState(123456789u, 987654321u);
    EngineState viaDouble = viaFloat;
    ParameterValues values{0.3f, 0.7f, 0.6f, 0.9f, 0.5f, 0.8f, 0.9f};
    std::vector<float> fl(300), fr(300);
    std::vector<double> dl(300), dr(300);
    for (int block = 0; block < 20; ++block) {
        for (int i = 0; i < 300; ++i) {
            const float x = block % 5 == 4 ? 0.0f : static_cast<float>(std::sin(0.01 * (block * 300 + i)) * 0.8);
            fl[i] = x;
            fr[i] = -x * 0.5f;
            dl[i] = fl[i];
            dr[i] = fr[i];
        }
        const float* fin[2] = {fl.data(), fr.data()};
        float* fout[2] = {fl.data(), fr.data()};
        const double* din[2] = {dl.data(), dr.data()};
        double* dout[2] = {dl.data(), dr.data()};
        processBlock(viaFloat, values, 48000.0f, fin, fout, 300);
        processBlock(viaDouble, values, 48000.0f, din, dout, 300);
        ASSERT_TRUE(sameState(viaFloat, viaDouble)) << "block " << block;
        if (block == 10) {
            values.baseRes = 0.2f;
        }
    }
    // After 20 blocks of 300 frames each noise state has taken 6000 steps.
    std::uint32_t s = 123456789u;
    for (int i = 0; i < 6000; ++i) {
        s = nextNoise(s);
    }
    EXPECT_EQ(viaDouble.left.noiseState, s);
}

TEST(EngineState, ConstructionValues)
{
    const EngineState s = initialEngineState(20000u, 30000u);
    for (const ChannelState* c : {&s.left, &s.right}) {
        EXPECT_EQ(c->holdPhase, 1.0);
        EXPECT_EQ(c->envelope, 0.0);
        EXPECT_EQ(c->heldNewest + c->heldMiddle + c->heldOldest + c->holdSum + c->filterLow + c->filterBand, 0.0);
    }
    EXPECT_EQ(s.left.noiseState, 20000u);
    EXPECT_EQ(s.right.noiseState, 30000u);
    EXPECT_EQ(s.freqFrom, 0.5);
    EXPECT_EQ(s.freqTo, 0.5);
    EXPECT_EQ(s.resFrom, 0.5);
    EXPECT_EQ(s.resTo, 0.5);
    EXPECT_EQ(s.gainFrom, 1.0);
    EXPECT_EQ(s.gainTo, 1.0);
}

TEST(EngineState, TheXorshiftStepAndItsNonZeroCycle)
{
    EXPECT_EQ(nextNoise(1u), 270369u);  // 1 ^ 1<<13 = 8193; ^ >>17 = 8193; ^ <<5 = 270369
    std::uint32_t s = 0xFFFFFFFFu;
    for (int i = 0; i < 100000; ++i) {
        s = nextNoise(s);
        ASSERT_NE(s, 0u);
    }
}

// The model that the host-level tests trust, held to the block values the
// algorithm states for the common sample rates and the parameter edges.
struct SetUpCase {
    float sampleRate;
    reference::Parameters parameters;
    double overallScale, attackStep, releaseStep, minCutoff, freqTo, resTo, gainTo;
    double tolerance;
};

void PrintTo(const SetUpCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz";
}

class ModelSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(ModelSetUp, GivesTheStatedBlockValues)
{
    const SetUpCase c = GetParam();
    reference::Engine model(20000u, 30000u);
    model.sampleRate = c.sampleRate;
    model.parameters = c.parameters;
    double l = 0.0, r = 0.0;
    const reference::BlockValues b = model.processDouble(&l, &r, 1);
    EXPECT_NEAR(b.overallScale, c.overallScale, c.tolerance);
    EXPECT_NEAR(b.attackStep, c.attackStep, c.tolerance);
    EXPECT_NEAR(b.releaseStep, c.releaseStep, c.tolerance);
    if (std::isinf(c.minCutoff)) {
        EXPECT_EQ(b.minCutoff, c.minCutoff);
    } else {
        EXPECT_NEAR(b.minCutoff, c.minCutoff, c.tolerance);
    }
    EXPECT_NEAR(model.freqTo, c.freqTo, c.tolerance);
    EXPECT_NEAR(model.resTo, c.resTo, c.tolerance);
    EXPECT_NEAR(model.gainTo, c.gainTo, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ModelSetUp,
    ::testing::Values(
        // 44100 Hz: scale exactly 1, steps 1/64, cutoff floor 0.004, exponent 2.
        SetUpCase{44100.0f, {}, 1.0, 0.015625, 0.015625, 0.004, 1.225, 1.0, 1.0, 0.0},
        SetUpCase{44100.0f, {0.5f, 0.5f, 0.5f}, 1.0, 0.015625, 0.015625, 0.004, 0.25 * 1.225, 1.0, 1.0, 0.0},
        SetUpCase{96000.0f, {0.5f, 0.5f, 0.5f}, 2.17687074829932, 0.007177734375, 0.007177734375, 0.0018375,
                  std::pow(0.5, 3.17687074829932) * 1.225, 1.0, 1.0, 1e-14},
        // attack and release at 1 floor at 0.00001; at 0 they reach 1.0 at 44100 Hz or less.
        SetUpCase{48000.0f, {1.0f, 1.0f}, 48000.0 / 44100.0, 0.00001, 0.00001, 0.004 * 44100.0 / 48000.0,
                  1.225, 1.0, 1.0, 1e-15},
        SetUpCase{22050.0f, {0.0f, 0.0f}, 0.5, 1.0, 1.0, 0.008, 1.225, 1.0, 1.0, 0.0},
        // baseRes at 1: resTo floors at 0.001 and the gain is output / sqrt(0.001).
        SetUpCase{44100.0f, {0.5f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f}, 1.0, 0.015625, 0.015625, 0.004, 1.225,
                  0.001, 31.622776601683793, 0.0},
        SetUpCase{44100.0f, {0.5f, 0.5f, 1.0f, 0.5f, 0.97f, 0.5f, 0.5f}, 1.0, 0.015625, 0.015625, 0.004, 1.225,
                  0.001, 15.811388300841896, 1e-15},
        // A sample rate of 0: infinite divisions clamp to steps of 1 (0.00001 where the power is 0).
        SetUpCase{0.0f, {1.0f, 0.5f, 0.5f}, 0.0, 0.00001, 1.0, HUGE_VAL, 0.5 * 1.225, 1.0, 1.0, 0.0}));
