// The recovery from non-finite input and state, from both sides: input that
// keeps the state finite gives exactly what the unmended arithmetic gives,
// and NaN, infinite and enormous samples no longer spoil the output for good.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/channel_stage.h"
#include "engine/engine.h"
#include "tests/robust/unmended_engine.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    const char* name;
    ParameterValues values;
    float rate;
};

const Case kCases[] = {
    {"defaults", {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, 44100.0f},
    {"moving", {0.2f, 0.7f, 0.4f, 0.9f, 0.6f, 0.1f, 0.8f}, 48000.0f},
    {"corners", {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, 96000.0f},
    {"slowest", {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f}, 22050.0f},
    {"odd rate", {0.9f, 0.1f, 0.7f, 0.3f, 0.95f, 0.8f, 0.3f}, 12345.678f},
    {"no rate", {0.3f, 0.3f, 0.3f, 0.7f, 0.3f, 0.7f, 1.0f}, 0.0f},
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameChannel(const ChannelState& a, const ChannelState& b)
{
    EXPECT_TRUE(sameBits(a.heldNewest, b.heldNewest));
    EXPECT_TRUE(sameBits(a.heldMiddle, b.heldMiddle));
    EXPECT_TRUE(sameBits(a.heldOldest, b.heldOldest));
    EXPECT_TRUE(sameBits(a.holdSum, b.holdSum));
    EXPECT_TRUE(sameBits(a.holdPhase, b.holdPhase));
    EXPECT_TRUE(sameBits(a.envelope, b.envelope));
    EXPECT_TRUE(sameBits(a.filterLow, b.filterLow));
    EXPECT_TRUE(sameBits(a.filterBand, b.filterBand));
    EXPECT_EQ(a.noiseState, b.noiseState);
}

void expectSameState(const EngineState& a, const EngineState& b)
{
    expectSameChannel(a.left, b.left);
    expectSameChannel(a.right, b.right);
    for (auto field : {&EngineState::freqFrom, &EngineState::freqTo, &EngineState::resFrom,
                       &EngineState::resTo, &EngineState::gainFrom, &EngineState::gainTo}) {
        EXPECT_TRUE(sameBits(a.*field, b.*field));
    }
}

// Input that keeps the state finite yet visits every branch of the guard:
// noise of many sizes, zeros of both signs, subnormals, values just either
// side of the quiet threshold, and (kind 4) silence. Kind 5, the loudest,
// leaves an envelope that takes a million frames to fall: it comes last.
template <typename Sample>
std::vector<Sample> finiteInput(std::size_t frames, std::uint32_t& seed, int kind)
{
    constexpr double kAmplitudes[] = {1.0, 1e-3, 1e-20, 0.25, 0.0, 1e6};
    std::vector<Sample> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double unit = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        double x = kAmplitudes[kind] * unit;
        switch ((seed >> 3) % 16) {
        case 0: x = 0.0; break;
        case 1: x = -0.0; break;
        case 2: x = static_cast<double>(std::numeric_limits<Sample>::denorm_min()); break;
        case 3: x = 1.18e-23; break;
        case 4: x = -1.17e-23; break;
        default: break;
        }
        samples[i] = static_cast<Sample>(kind == 4 ? 0.0 : x);
    }
    return samples;
}

// One block through the engine and through the unmended arithmetic on the
// same input; the outputs are handed back.
template <typename Sample>
void blockBoth(EngineState& mended, EngineState& unmended, const Case& c,
               const std::vector<Sample>& left, const std::vector<Sample>& right, std::int32_t frames,
               std::vector<Sample> out[2], std::vector<Sample> reference[2])
{
    const Sample* in[2] = {left.data(), right.data()};
    for (int ch = 0; ch < 2; ++ch) {
        out[ch].assign(left.size(), Sample(0));
        reference[ch].assign(left.size(), Sample(0));
    }
    Sample* o[2] = {out[0].data(), out[1].data()};
    Sample* r[2] = {reference[0].data(), reference[1].data()};
    processBlock(mended, c.values, c.rate, in, o, frames);
    unmendedBlock(unmended, c.values, c.rate, in, r, frames);
}

template <typename Sample>
bool allFinite(const std::vector<Sample> samples[2])
{
    for (int ch = 0; ch < 2; ++ch) {
        for (Sample s : samples[ch]) {
            if (!std::isfinite(static_cast<double>(s))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(Mend, FiniteInputGivesTheUnmendedResultBitForBit)
{
    constexpr std::int32_t kSizes[] = {512, 1, 0, 17, -3, 2027, 64};
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    std::uint32_t draw = 2468u;
    for (int i = 0; i < 8; ++i) {  // and random sets at random rates
        Case c{"random", {}, 0.0f};
        float* fields[] = {&c.values.attack,  &c.values.release, &c.values.baseFrq,
                           &c.values.moveFrq, &c.values.baseRes, &c.values.moveRes,
                           &c.values.output};
        for (float* field : fields) {
            draw = draw * 1664525u + 1013904223u;
            *field = static_cast<float>(draw >> 8) / 16777216.0f;
        }
        draw = draw * 1664525u + 1013904223u;
        c.rate = 4000.0f + static_cast<float>(draw >> 12);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineState mended = initialEngineState(123457u, 4000000001u);
        EngineState unmended = mended;
        std::uint32_t seed = 7;
        for (int block = 0; block < 24; ++block) {
            const std::int32_t frames = kSizes[block % 7];
            const std::size_t length = frames > 0 ? static_cast<std::size_t>(frames) : 1;
            const int kind = block < 20 ? block % 5 : 5;
            const int kindRight = block < 20 ? (block + 2) % 5 : 5;
            if (block % 2 == 0) {  // the paths take turns on the one state
                std::vector<double> out[2], reference[2];
                blockBoth(mended, unmended, c, finiteInput<double>(length, seed, kind),
                          finiteInput<double>(length, seed, kindRight), frames, out, reference);
                for (int ch = 0; ch < 2; ++ch) {
                    ASSERT_EQ(std::memcmp(out[ch].data(), reference[ch].data(), length * 8), 0);
                }
            } else {
                std::vector<float> out[2], reference[2];
                blockBoth(mended, unmended, c, finiteInput<float>(length, seed, kind),
                          finiteInput<float>(length, seed, kindRight), frames, out, reference);
                for (int ch = 0; ch < 2; ++ch) {
                    ASSERT_EQ(std::memcmp(out[ch].data(), reference[ch].data(), length * 4), 0);
                }
            }
            expectSameState(mended, unmended);
            ASSERT_FALSE(testing::Test::HasFailure()) << "block " << block;
        }
    }
}

// A NaN, infinities and an enormous sample on the 64-bit path: without the
// mend both channels give non-finite output from then on; with it every
// later output is finite and the noise generators run on undisturbed.
TEST(Mend, NanInfinityAndEnormousSamplesLeaveEveryLaterOutputFinite)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EngineState mended = initialEngineState(99991u, 88883u);
        EngineState unmended = mended;
        std::uint32_t seed = 3;
        std::vector<double> out[2], reference[2];
        std::vector<double> left = finiteInput<double>(256, seed, 0);
        std::vector<double> right = finiteInput<double>(256, seed, 0);
        left[10] = kNaN;
        left[20] = kInf;
        left[30] = 1e300;
        right[10] = -kInf;
        right[15] = -1e300;
        right[25] = kNaN;
        blockBoth(mended, unmended, c, left, right, 256, out, reference);
        EXPECT_EQ(mended.left.noiseState, unmended.left.noiseState);
        EXPECT_EQ(mended.right.noiseState, unmended.right.noiseState);

        for (int later = 0; later < 8; ++later) {
            blockBoth(mended, unmended, c, finiteInput<double>(256, seed, 0),
                      finiteInput<double>(256, seed, 0), 256, out, reference);
            EXPECT_TRUE(allFinite(out)) << "later block " << later;
        }
        EXPECT_FALSE(allFinite(reference)) << "the unmended channels should still be spoilt";
    }
}

// The 32-bit path has no enormous samples to offer, but NaN and infinities:
// afterwards both paths give finite output.
TEST(Mend, NanAndInfinityOnThe32BitPathLeaveBothPathsFinite)
{
    const Case& c = kCases[1];
    EngineState mended = initialEngineState(5555u, 7777u);
    EngineState unmended = mended;
    std::uint32_t seed = 11;
    std::vector<float> left = finiteInput<float>(300, seed, 0);
    std::vector<float> right = finiteInput<float>(300, seed, 0);
    left[0] = std::numeric_limits<float>::quiet_NaN();
    left[1] = std::numeric_limits<float>::infinity();
    right[299] = -std::numeric_limits<float>::infinity();
    std::vector<float> out[2], reference[2];
    blockBoth(mended, unmended, c, left, right, 300, out, reference);
    for (int later = 0; later < 4; ++later) {
        blockBoth(mended, unmended, c, finiteInput<float>(300, seed, 0),
                  finiteInput<float>(300, seed, 0), 300, out, reference);
        EXPECT_TRUE(allFinite(out));
        std::vector<double> outDouble[2], referenceDouble[2];
        blockBoth(mended, unmended, c, finiteInput<double>(300, seed, 0),
                  finiteInput<double>(300, seed, 0), 300, outDouble, referenceDouble);
        EXPECT_TRUE(allFinite(outDouble));
    }
    EXPECT_FALSE(allFinite(reference));
}

// Samples big enough to overflow the filter: the channel starts again from
// its construction values (noise state kept) at the frame it overflows, so
// even that block's outputs are finite, where the unmended state stays
// non-finite; the other channel goes on untouched.
TEST(Mend, AChannelThatOverflowsStartsAgainAtThatFrame)
{
    const Case& c = kCases[0];
    EngineState mended = initialEngineState(31337u, 27182u);
    EngineState unmended = mended;
    std::uint32_t seed = 5;
    std::vector<double> left = finiteInput<double>(28, seed, 0);
    std::vector<double> right = finiteInput<double>(28, seed, 0);
    for (std::size_t i = 0; i < 8; ++i) {
        left[20 + i] = (i % 2 == 0 ? 1.0 : -1.0) * DBL_MAX;
    }
    std::vector<double> out[2], reference[2];
    blockBoth(mended, unmended, c, left, right, 28, out, reference);

    ASSERT_FALSE(std::isfinite(unmended.left.filterLow) && std::isfinite(unmended.left.filterBand))
        << "the fixture should overflow the unmended filter";
    EXPECT_TRUE(allFinite(out));
    EXPECT_EQ(out[0][27], 0.0);  // the last frame overflowed too: it starts from silence
    ChannelState fresh = initialEngineState(mended.left.noiseState, 1u).left;
    expectSameChannel(mended.left, fresh);
    EXPECT_EQ(mended.left.noiseState, unmended.left.noiseState);
    expectSameChannel(mended.right, unmended.right);

    blockBoth(mended, unmended, c, finiteInput<double>(64, seed, 0), finiteInput<double>(64, seed, 0),
              64, out, reference);
    EXPECT_TRUE(allFinite(out));
}

// Settings whose every frame is stable can still make the filter grow without
// bound when the coefficients switch frame by frame: a fast envelope on a
// full-scale input at high frequency, or automation that moves BaseRes every
// frame. Unmended, the output runs away to infinity; mended, it is the
// unmended output bit for bit until the filter passes the bound, silence at
// that frame (the channel starts again) and bounded and finite throughout.
TEST(Mend, AFilterThatDivergesStartsAgainBeforeItsOutputRunsAway)
{
    struct Diverging {
        const char* name;
        ParameterValues values;
        std::int32_t blockFrames;
        float baseResEveryOtherBlock;  // below 0: no automation
    };
    const Diverging kFixtures[] = {
        {"fast envelope", {0.0f, 0.0f, 0.0f, 1.0f, 0.75f, 1.0f, 1.0f}, 4096, -1.0f},
        {"automation every frame", {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, 1, 1.0f},
    };
    constexpr std::size_t kFrames = 1 << 16;
    for (const Diverging& d : kFixtures) {
        SCOPED_TRACE(d.name);
        EngineState mended = initialEngineState(424242u, 171717u);
        EngineState unmended = mended;
        const double pattern[] = {0.0, 1.0, -1.0, -1.0};
        std::vector<double> input(kFrames), out[2], reference[2];
        for (std::size_t i = 0; i < kFrames; ++i) {
            input[i] = d.baseResEveryOtherBlock < 0.0f ? pattern[i % 4] : 0.0;
        }
        std::size_t firstDifference = kFrames;
        double loudestUnmended = 0.0;
        Case c{d.name, d.values, 44100.0f};
        for (std::size_t at = 0; at < kFrames; at += static_cast<std::size_t>(d.blockFrames)) {
            if (d.baseResEveryOtherBlock >= 0.0f) {
                c.values.baseRes = (at / static_cast<std::size_t>(d.blockFrames)) % 2 == 0 ? 0.0f : d.baseResEveryOtherBlock;
            }
            const std::vector<double> block(input.begin() + static_cast<std::ptrdiff_t>(at),
                                            input.begin() + static_cast<std::ptrdiff_t>(at) + d.blockFrames);
            blockBoth(mended, unmended, c, block, block, d.blockFrames, out, reference);
            ASSERT_TRUE(allFinite(out)) << "frame " << at;
            for (std::size_t i = 0; i < block.size(); ++i) {
                ASSERT_LE(std::fabs(out[0][i]), kFilterBound * 32.0) << "frame " << at + i;
                loudestUnmended = std::fmax(loudestUnmended, std::fabs(reference[0][i]));
                if (firstDifference == kFrames && !sameBits(out[0][i], reference[0][i])) {
                    firstDifference = at + i;
                    EXPECT_EQ(out[0][i], 0.0) << "the channel should start again from silence";
                }
            }
        }
        EXPECT_FALSE(loudestUnmended <= 1e30) << "the fixture should make the unmended filter run away";
        EXPECT_LT(firstDifference, kFrames);
    }
}
