// What the public plug-in validators try on a plug-in, through the built
// library: every sample rate and block size on both paths, suspend and
// resume between blocks, random chunks, chunk round trips across instances,
// and random and corner parameter sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/robust/robust_support.h"

using robust::Block;
using testhost::Effect;

namespace {

// Fractional rates stand beside the usual ones, so a rate that is not a whole number is covered
// too.
constexpr float kRates[] = {1234.5678f, 8000.0f, 12345.678f, 22050.0f, 44100.0f, 48000.0f,
                            88200.0f,   96000.0f, 192000.0f, 384000.0f, 768000.0f};
constexpr std::int32_t kRandomSizes = 0;  // stands for block sizes drawn from 1..4096
constexpr std::int32_t kBlockSizes[] = {1, 17, 256, 2027, kRandomSizes};

// About 0.15 s of noise at the given block size, with effMainsChanged 0 and 1
// between some blocks; every output sample must be finite and not subnormal.
template <typename Sample>
void playNoise(float rate, std::int32_t blockSize, const float* values)
{
    // A new instance for each call, so no filter or envelope state carries over from another rate,
    // size or parameter set.
    Effect effect;
    robust::setAll(effect, values);
    effect.setSampleRate(rate);
    effect.dispatch(effMainsChanged, 0, 1);
    // Sized for the largest random block; the largest fixed size, 2027, fits as well. Each run
    // then uses only the first `frames` samples.
    Block<Sample> block(4096);
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(blockSize);
    std::uint32_t sizes = 99u;
    // The length is counted in frames, so the time it covers depends on the rate: 6600 frames last
    // about 0.15 s at 44100 Hz and about 5.3 s at 1234.5678 Hz. The last block may overshoot: at
    // size 2027 the loop ends after four blocks, with done at 8108.
    for (int done = 0, b = 0; done < 6600; ++b) {
        std::int32_t frames = blockSize;
        if (blockSize == kRandomSizes) {
            sizes = sizes * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, so they are shifted out
            // first. The remainder 0..4095 plus 1 gives 1..4096, never an empty block and never
            // more than the buffers hold.
            frames = 1 + static_cast<std::int32_t>((sizes >> 8) % 4096);
        }
        robust::fillNoise(block.inL, seed);
        robust::fillNoise(block.inR, seed);
        block.run(effect, frames);
        const long bad = block.firstAbnormal(frames);
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on with
        // its next combination.
        ASSERT_EQ(bad, -1) << "block " << b << " of " << frames << " frames";
        // Happens after blocks 2, 5, 8 and so on. Off is followed by on at once, so the next block
        // is processed in the resumed state.
        if (b % 3 == 2) {
            effect.dispatch(effMainsChanged, 0, 0);
            effect.dispatch(effMainsChanged, 0, 1);
        }
        done += frames;
    }
}

// Takes the seed by value, so the caller's generator does not advance. Each byte is the top eight
// bits of a new state.
std::vector<unsigned char> randomBytes(std::size_t count, std::uint32_t seed)
{
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

}  // namespace

TEST(Validator, EveryRateAndBlockSizeOnBothPathsGivesFiniteNormalOutput)
{
    const float defaults[7] = {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    const float moving[7] = {0.1f, 0.9f, 0.3f, 0.95f, 0.9f, 0.05f, 1.0f};
    for (float rate : kRates) {
        for (std::int32_t size : kBlockSizes) {
            // The assertions sit inside playNoise, which does not print the rate; this trace adds
            // it to any failure message.
            SCOPED_TRACE(testing::Message() << rate << " Hz, block size " << size);
            for (const float* values : {defaults, moving}) {
                playNoise<float>(rate, size, values);
                playNoise<double>(rate, size, values);
            }
        }
    }
}

TEST(Validator, RandomChunksOfAnySizeLeaveValuesInRangeOrAsStoredNaN)
{
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        Effect effect;
        const std::vector<unsigned char> bytes = randomBytes(1 << 20, seed);
        EXPECT_EQ(effect.setChunk(bytes), 0);
        const std::vector<unsigned char> saved = effect.chunk();
        // Seven parameters of four bytes each, however large the chunk that was loaded.
        ASSERT_EQ(saved.size(), 28u);
        bool numbers = true;
        for (VstInt32 i = 0; i < 7; ++i) {
            const float value = effect.getParameter(i);
            numbers = numbers && !std::isnan(value);
            // NaN fails both comparisons, so it has to be admitted by name; any other value must
            // lie in 0..1, infinities excluded.
            EXPECT_TRUE(std::isnan(value) || (value >= 0.0f && value <= 1.0f)) << value;
        }
        Block<double> block(512);
        robust::fillNoise(block.inL, seed);
        robust::fillNoise(block.inR, seed);
        for (int b = 0; b < 3; ++b) {
            block.run(effect, 512);
        }
        // With a NaN among the parameters the blocks still have to run, but their output is not
        // judged. Otherwise the check reads the third block, the last one written.
        if (numbers) {
            EXPECT_TRUE(block.allFinite(512));
        }
    }
}

TEST(Validator, AShortChunkOrANegativeSizeChangesNothing)
{
    Effect effect;
    effect.setParameter(robust::kOutputIndex, 0.25f);
    const std::vector<unsigned char> before = effect.chunk();
    // One byte short of the 28 that seven floats need.
    std::vector<unsigned char> ones = randomBytes(27, 5);
    EXPECT_EQ(effect.setChunk(ones), 0);
    EXPECT_EQ(effect.chunk(), before);
    // Negative byte sizes, also ones whose low 32 bits would read as 28.
    ones.resize(28);
    std::vector<long long> sizes = {-1LL, -28LL};
    if (sizeof(VstIntPtr) == 8) {
        // This is 28 - 2^32: cut to 32 bits it becomes exactly 28. A four-byte VstIntPtr cannot
        // hold it, hence the size test.
        sizes.push_back(-4294967268LL);
    }
    for (long long size : sizes) {
        // Goes straight to the dispatcher because a vector cannot have a negative size.
        effect.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(size), ones.data());
        EXPECT_EQ(effect.chunk(), before) << size;
    }
}

TEST(Validator, SaveLoadIntoANewInstanceAndSaveAgainGivesTheSameBytes)
{
    std::uint32_t seed = 42;
    for (int set = 0; set < 40; ++set) {
        float values[7];
        for (float& v : values) {
            v = robust::unitValue(seed);
        }
        if (set == 0) {  // edge values that a chunk keeps as they are
            values[0] = 0.0f;
            values[1] = 1.0f;
            values[2] = -0.0f;
            // NaN never equals itself and -0.0f equals 0.0f, so comparing floats would fail on the
            // one and miss a lost sign on the other. The test therefore compares saved bytes.
            values[3] = std::nanf("");
        }
        Effect first;
        robust::setAll(first, values);
        const std::vector<unsigned char> saved = first.chunk();
        Effect second;
        second.setChunk(saved);
        EXPECT_EQ(second.chunk(), saved) << "set " << set;
    }
}

TEST(Validator, RandomAndCornerParameterSetsGiveFiniteOutputOnBothPaths)
{
    std::vector<std::vector<float>> sets;
    std::uint32_t seed = 2024;
    for (int i = 0; i < 50; ++i) {
        std::vector<float> values(7);
        for (float& v : values) {
            v = robust::unitValue(seed);
        }
        sets.push_back(values);
    }
    // The bits of corner choose the ends of the seven ranges, and 2^7 = 128 covers every
    // combination. Corner 5, binary 101, sets parameters 0 and 2 to 1 and the rest to 0.
    for (int corner = 0; corner < 128; ++corner) {
        std::vector<float> values(7);
        for (int i = 0; i < 7; ++i) {
            values[i] = (corner >> i) & 1 ? 1.0f : 0.0f;
        }
        sets.push_back(values);
    }
    // The buffers can be shared by all sets since inputs are refilled and outputs overwritten
    // before each check; the effects are made anew for each set and rate.
    Block<float> single(512);
    Block<double> twice(512);
    for (std::size_t s = 0; s < sets.size(); ++s) {
        for (float rate : {8000.0f, 44100.0f, 768000.0f}) {
            Effect narrow, wide;
            robust::setAll(narrow, sets[s].data());
            robust::setAll(wide, sets[s].data());
            narrow.setSampleRate(rate);
            wide.setSampleRate(rate);
            for (int b = 0; b < 5; ++b) {
                robust::fillNoise(single.inL, seed);
                robust::fillNoise(single.inR, seed);
                // The seed runs on, so the two paths get different noise. Their outputs are each
                // checked for being finite, not compared with each other.
                robust::fillNoise(twice.inL, seed);
                robust::fillNoise(twice.inR, seed);
                single.run(narrow, 512);
                twice.run(wide, 512);
                ASSERT_TRUE(single.allFinite(512)) << "set " << s << " at " << rate << " Hz";
                ASSERT_TRUE(twice.allFinite(512)) << "set " << s << " at " << rate << " Hz";
            }
        }
    }
}

// A host bug, but one a plug-in must survive: a negative, negative-zero or NaN
// rate, with the envelope pulling the cutoff down for long enough that even
// the slowest hold comes round.
TEST(Validator, NonsenseSampleRatesGiveFiniteOutput)
{
    for (float rate : {-1.0f, -44100.0f, -0.0f, std::nanf("")}) {
        Effect effect;
        effect.setParameter(2, 0.0f);  // BaseFrq
        effect.setParameter(3, 0.0f);  // MoveFrq
        effect.setSampleRate(rate);
        Block<double> block(2048);
        std::uint32_t seed = 31;
        // Filled once and played 80 times, 163840 frames in all, so the envelope keeps being
        // driven while the held state builds up.
        robust::fillNoise(block.inL, seed);
        robust::fillNoise(block.inR, seed);
        for (int b = 0; b < 80; ++b) {
            block.run(effect, 2048);
            ASSERT_TRUE(block.allFinite(2048)) << rate << " Hz, block " << b;
        }
    }
}
