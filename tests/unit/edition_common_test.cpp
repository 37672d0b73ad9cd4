// The steps the VST3 and CLAP editions share: a host's values, a block split
// at its changes, the state through a stream, a typed parameter text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "common/chunk_stream.h"
#include "common/parameter_text.h"
#include "common/split_block.h"
#include "params/display.h"

namespace {

constexpr std::uint32_t kSeedLeft = 0x9e3779b9u;
constexpr std::uint32_t kSeedRight = 0x7f4a7c15u;

struct Rendered {
    std::vector<float> left, right;
    EngineState engine;
    ParameterValues values;
};

std::vector<float> music(std::uint32_t frames, float scale)
{
    std::vector<float> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples[i] = scale * std::sin(0.05f * i) * (i % 300 < 40 ? 1.0f : 0.1f);
    }
    return samples;
}

// The block as VST2 blocks cut at `cuts`, `set` applied before the block at its cut.
Rendered asVst2Blocks(std::uint32_t frames, const std::vector<std::uint32_t>& cuts,
                 const std::vector<ParameterChange>& set)
{
    Rendered run{music(frames, 0.8f), music(frames, -0.5f),
            initialEngineState(kSeedLeft, kSeedRight), defaultParameterValues()};
    std::uint32_t start = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::uint32_t end = i < cuts.size() ? cuts[i] : frames;
        float* channels[2] = {run.left.data() + start, run.right.data() + start};
        if (end > start) {  // a host sends no empty block between two changes
            processBlock(run.engine, run.values, 44100.0f, channels, channels,
                         static_cast<std::int32_t>(end - start));
        }
        if (i < set.size()) {
            applyHostValue(run.values, set[i].id, set[i].value);
        }
        start = end;
    }
    return run;
}

Rendered split(std::uint32_t frames, const std::vector<ParameterChange>& changes)
{
    Rendered run{music(frames, 0.8f), music(frames, -0.5f),
            initialEngineState(kSeedLeft, kSeedRight), defaultParameterValues()};
    float* channels[2] = {run.left.data(), run.right.data()};
    std::size_t taken = 0;
    processSplitBlock(run.engine, run.values, 44100.0f, channels, channels, frames,
                      [&](ParameterChange& change) {
                          if (taken == changes.size()) {
                              return false;
                          }
                          change = changes[taken++];
                          return true;
                      });
    return run;
}

void expectSame(const Rendered& a, const Rendered& b)
{
    ASSERT_EQ(a.left.size(), b.left.size());
    EXPECT_EQ(0, std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(&a.values, &b.values, sizeof a.values));
    EXPECT_EQ(a.engine.freqTo, b.engine.freqTo);
    EXPECT_EQ(a.engine.left.noiseState, b.engine.left.noiseState);
}

}  // namespace

// Changes split the block where a VST2 host would have cut it; disorder,
// offsets past the end and values out of range do no harm.
TEST(SplitBlock, EqualsVst2BlocksCutAtTheChanges)
{
    // Sorted changes: a cut at each offset, the values set between the blocks.
    expectSame(split(512, {{0, kBaseFrq, 0.2}, {188, kMoveFrq, 0.9}, {300, kBaseRes, 0.7}}),
               asVst2Blocks(512, {0, 188, 300}, {{0, kBaseFrq, 0.2}, {0, kMoveFrq, 0.9}, {0, kBaseRes, 0.7}}));
    // An offset below one taken applies there; past the end, after the last frame.
    expectSame(split(256, {{100, kBaseFrq, 0.3}, {40, kOutput, 0.5}, {9999, kAttack, 0.1}}),
               asVst2Blocks(256, {100, 100, 256}, {{0, kBaseFrq, 0.3}, {0, kOutput, 0.5}, {0, kAttack, 0.1}}));
    // A NaN keeps the value, huge values clamp, unknown ids change nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rendered odd = split(64, {{10, kBaseFrq, nan}, {20, kBaseRes, 1e300}, {30, kMoveRes, -1e300}, {40, 99, 0.5}});
    EXPECT_EQ(1.0f, odd.values.baseFrq);
    EXPECT_EQ(1.0f, odd.values.baseRes);
    EXPECT_EQ(0.0f, odd.values.moveRes);
    expectSame(odd, asVst2Blocks(64, {10, 20, 30, 40},
                                 {{0, kBaseFrq, 1.0}, {0, kBaseRes, 1.0}, {0, kMoveRes, 0.0}, {0, 99, 0.0}}));
}

// A block of 0 frames takes its values and leaves the engine, ramps
// included, as it was.
TEST(SplitBlock, ZeroFramesOnlyAppliesTheChanges)
{
    const Rendered run = split(0, {{0, kOutput, 0.25}, {5, kBaseFrq, 0.5}});
    EXPECT_EQ(0.25f, run.values.output);
    EXPECT_EQ(0.5f, run.values.baseFrq);
    const EngineState fresh = initialEngineState(kSeedLeft, kSeedRight);
    EXPECT_EQ(0, std::memcmp(&fresh.freqFrom, &run.engine.freqFrom, 6 * sizeof(double)));
    EXPECT_EQ(fresh.left.noiseState, run.engine.left.noiseState);
}

namespace {

// A stream of the given bytes that moves at most `most` bytes a call.
struct Stream {
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
    std::int64_t most = 1;
    std::int64_t operator()(unsigned char* to, std::int64_t count)
    {
        const std::int64_t left = static_cast<std::int64_t>(bytes.size() - position);
        const std::int64_t moved = std::min({count, most, left});
        if (moved > 0) {  // an empty stream has no data to copy from
            std::memcpy(to, bytes.data() + position, static_cast<std::size_t>(moved));
        }
        position += static_cast<std::size_t>(moved);
        return moved;
    }
};

}  // namespace

TEST(ChunkStream, MovesTheChunkInPiecesAndRefusesWhatIsNotOne)
{
    ParameterValues saved = defaultParameterValues();
    saved.baseFrq = 0.25f;
    saved.output = 3.0f;  // stored unclamped, as a VST2 host may
    std::vector<unsigned char> written;
    ASSERT_TRUE(writeChunkToStream(saved, [&](const unsigned char* from, std::int64_t count) {
        const std::int64_t moved = std::min<std::int64_t>(count, 5);
        written.insert(written.end(), from, from + moved);
        return moved;
    }));
    unsigned char chunk[kChunkSize];
    saveChunk(saved, chunk);
    ASSERT_EQ(std::vector<unsigned char>(chunk, chunk + kChunkSize), written);
    EXPECT_FALSE(writeChunkToStream(saved, [](const unsigned char*, std::int64_t) { return std::int64_t{0}; }));

    // One byte a call: loaded, clamped as a chunk.
    ParameterValues loaded = defaultParameterValues();
    Stream bytewise{written};
    ASSERT_TRUE(readChunkFromStream(loaded, bytewise, true));
    EXPECT_EQ(0.25f, loaded.baseFrq);
    EXPECT_EQ(1.0f, loaded.output);

    // Short, too long (where refused) and failing streams change nothing.
    const ParameterValues before = loaded;
    std::vector<unsigned char> longer = written;
    longer.push_back(0);
    struct Case {
        std::vector<unsigned char> bytes;
        bool refuseMore;
        bool loads;
    } cases[] = {{{}, true, false},
                 {std::vector<unsigned char>(written.begin(), written.end() - 1), false, false},
                 {longer, true, false},
                 {longer, false, true}};
    for (const Case& c : cases) {
        ParameterValues values = before;
        values.attack = 0.75f;
        Stream stream{c.bytes, 0, 7};
        EXPECT_EQ(c.loads, readChunkFromStream(values, stream, c.refuseMore)) << c.bytes.size();
        EXPECT_EQ(c.loads ? 0.5f : 0.75f, values.attack);
    }
    ParameterValues untouched = before;
    EXPECT_FALSE(readChunkFromStream(untouched, [](unsigned char*, std::int64_t) { return std::int64_t{-1}; }, false));
    EXPECT_EQ(0, std::memcmp(&untouched, &before, sizeof before));
}

TEST(ParameterText, ParsesNumbersAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool parses;
        float value;
    } cases[] = {{"0.5", true, 0.5f}, {" +0.25 ", true, 0.25f}, {"1e-1", true, 0x1.99999ap-4f},
                 {"-3", true, 0.0f},  {"-0", true, 0.0f},        {"7", true, 1.0f},
                 {"inf", true, 1.0f}, {"", false, 0.0f},         {"nan", false, 0.0f},
                 {"0.5x", false, 0.0f}, {"abc", false, 0.0f},    {"0,5", false, 0.0f},
                 {".5", true, 0.5f},    {"5.", true, 1.0f},       {"0.0025E+2", true, 0.25f},
                 {"-INFINITY", true, 0.0f}, {"1e", false, 0.0f},  {"0x1p-1", false, 0.0f},
                 {"-", false, 0.0f},    {".", false, 0.0f},       {"1e-99999999999", true, 0.0f},
                 // Leading zeros are not significant digits; past the first hundred
                 // significant ones digits are dropped.
                 {"0.000000000000000000000000000000000000000000000000000000000000"
                  "00000000000000000000000000000000000000000000000000000000000025e120", true, 0.25f},
                 {"0.000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000", true, 0.0f},
                 {"0.2000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000000000000000000009", true, 0.2f}};
    for (const Case& c : cases) {
        float value = 0.75f;
        EXPECT_EQ(c.parses, parseParameterText(c.text, value)) << c.text;
        EXPECT_EQ(c.parses ? c.value : 0.75f, value) << c.text;
        EXPECT_FALSE(std::signbit(value)) << c.text;
    }
}

// The display cuts digits off: the nearest float to "0.109211" shows as
// "0.109210"; the value parsed must show the digits typed, for any text the
// display gives.
TEST(ParameterText, TextValueTextIsStable)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> values = {0.109211f, 0.7f, 0.0f, 1.0f, 1e-7f};
    for (int i = 0; i < 20000; ++i) {
        values.push_back(unit(random));
    }
    for (const float v : values) {
        char text[kDisplayTextSize];
        formatDisplayText(v, text);
        float parsed = -1.0f;
        ASSERT_TRUE(parseParameterText(text, parsed)) << text;
        char again[kDisplayTextSize];
        formatHostValueText(parsed, again);
        ASSERT_STREQ(text, again) << v;
    }
    float parsed = 0.0f;
    ASSERT_TRUE(parseParameterText("0.109211", parsed));
    char shown[kDisplayTextSize];
    formatHostValueText(parsed, shown);
    EXPECT_STREQ("0.109211", shown);
    formatHostValueText(1e300, shown);
    EXPECT_STREQ("Huge!", shown);
}
