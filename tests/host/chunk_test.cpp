// The state chunk as a host sees it: 28 bytes, seven little-endian floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/plugin_host.h"

using testhost::Effect;
using Bytes = std::vector<unsigned char>;

namespace {

// Shifting the bit pattern, lowest byte first, makes the result little-endian whatever the byte
// order of the machine running the test. For example, 0.25f is 0x3E800000 and becomes 00 00 80 3E.
Bytes chunkOf(std::initializer_list<float> values)
{
    Bytes bytes;
    for (float v : values) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        }
    }
    return bytes;
}

// Comparing bits tells apart what == cannot: 0.0f == -0.0f is true although their patterns are 0
// and 0x80000000.
std::uint32_t bitsOf(float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return bits;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(Chunk, FreshInstanceGivesTheDefaultBytesForBankAndPreset)
{
    Effect effect;
    // Read as little-endian floats, 0x3F000000 is 0.5 and 0x3F800000 is 1.0, so the defaults are
    // 0.5, 0.5, 1, 0.5, 0, 0.5, 1.
    const Bytes expected = {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00,
                            0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(effect.chunk(false), expected);
    EXPECT_EQ(effect.chunk(true), expected);
    void* data = nullptr;
    EXPECT_EQ(effect.dispatch(effGetChunk, 0, 0, &data), 28);
    EXPECT_EQ(effect.dispatch(effGetChunk, 1, 0, &data), 28);
    EXPECT_EQ(effect.dispatch(effGetChunk, 0, 0, nullptr), 0);  // nowhere to put the pointer
}

// The layout is fixed bytes, not the machine's: the same bytes on both word
// sizes, so a chunk of one deliverable restores in the other.
TEST(Chunk, SavesValuesUnchangedInIndexOrder)
{
    Effect effect;
    const float values[] = {0.25f, 0.75f, 0.125f, 1.0f, 0.0f, 0.3f, 2.5f};
    for (int i = 0; i < 7; ++i) {
        effect.setParameter(i, values[i]);
    }
    EXPECT_EQ(effect.chunk(), chunkOf({0.25f, 0.75f, 0.125f, 1.0f, 0.0f, 0.3f, 2.5f}));
    // Spelled out by hand so that a mistake in chunkOf cannot hide a matching one in the plugin.
    // 0.3f is 0x3E99999A, hence 9A 99 99 3E, and 2.5f is 0x40200000.
    const Bytes literal = {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00,
                           0x00, 0x3E, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,
                           0x9A, 0x99, 0x99, 0x3E, 0x00, 0x00, 0x20, 0x40};
    EXPECT_EQ(effect.chunk(), literal);
    // Out-of-range values are saved as they are and clamped when restored.
    EXPECT_EQ(effect.setChunk(effect.chunk()), 0);
    EXPECT_EQ(effect.getParameter(6), 1.0f);
}

TEST(Chunk, RestoringClampsToZeroOneAndKeepsNaNAndNegativeZero)
{
    Effect effect;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(effect.setChunk(chunkOf({-0.5f, 1.5f, 0.25f, nan, kInf, -kInf, 1.0f})), 0);
    EXPECT_EQ(effect.getParameter(0), 0.0f);
    EXPECT_EQ(effect.getParameter(1), 1.0f);
    EXPECT_EQ(effect.getParameter(2), 0.25f);
    EXPECT_TRUE(std::isnan(effect.getParameter(3)));
    EXPECT_EQ(effect.getParameter(4), 1.0f);
    EXPECT_EQ(effect.getParameter(5), 0.0f);
    EXPECT_EQ(effect.getParameter(6), 1.0f);
    EXPECT_EQ(bitsOf(effect.getParameter(0)), 0u);  // +0.0, not -0.0

    // Index 0 holds +0.0 from the restore above, so the sign bit found below can only have come
    // from this chunk.
    EXPECT_EQ(effect.setChunk(chunkOf({-0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f})), 0);
    EXPECT_EQ(bitsOf(effect.getParameter(0)), 0x80000000u);  // -0.0 is not below 0
}

TEST(Chunk, RoundTripIsBitForBitAndLongerChunksAreReadToTwentyEightBytes)
{
    Effect a, b;
    // All seven lie within 0 to 1, so the clamp on restoring leaves them alone. The nextafter
    // value is the smallest subnormal, bit pattern 1, and would turn into 0 if subnormals were
    // flushed on the way.
    const float values[] = {0.0f, 1.0f, 0.1f, 0.999999f, 0.333333f, std::nextafter(0.0f, 1.0f), 0.7f};
    for (int i = 0; i < 7; ++i) {
        a.setParameter(i, values[i]);
    }
    Bytes saved = a.chunk();
    saved.resize(1000, 0xEE);  // trailing bytes are ignored
    EXPECT_EQ(b.setChunk(saved, true), 0);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(bitsOf(b.getParameter(i)), bitsOf(values[i])) << i;
    }
    EXPECT_EQ(b.chunk(), a.chunk());
}

TEST(Chunk, ShortOrMissingChunksChangeNothing)
{
    Effect effect;
    const Bytes before = effect.chunk();
    const Bytes ones = chunkOf({1, 1, 1, 1, 1, 1, 1});
    // The buffer always holds 28 good bytes and only the stated size is wrong. Sizes 4 and 27
    // would reveal a partial restore, since the first float would go from 0.5 to 1. The negative
    // sizes would pass for huge ones if compared as unsigned.
    for (VstIntPtr size : {0, 1, 4, 27, -28, -1}) {
        Bytes copy = ones;
        EXPECT_EQ(effect.dispatch(effSetChunk, 0, size, copy.data()), 0) << size;
    }
    EXPECT_EQ(effect.dispatch(effSetChunk, 0, 28, nullptr), 0);
    EXPECT_EQ(effect.chunk(), before);
}

// The chunk memory stays the instance's and valid until the next save.
TEST(Chunk, TheHandedOutMemoryHoldsTheValuesOfItsSave)
{
    Effect effect;
    void* first = nullptr;
    effect.dispatch(effGetChunk, 0, 0, &first);
    // A copy, because the pointer leads to the instance's own memory, and the check after
    // setParameter needs the earlier bytes to compare with.
    const Bytes firstBytes(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + 28);
    effect.setParameter(0, 0.9f);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + 28), firstBytes);
    void* second = nullptr;
    // This save ends the validity of the first pointer, so only the second is read from here on.
    // 0.9f is 0x3F666666, stored as 66 66 66 3F.
    effect.dispatch(effGetChunk, 1, 0, &second);
    EXPECT_EQ(static_cast<unsigned char*>(second)[3], 0x3F);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(second), static_cast<unsigned char*>(second) + 4), chunkOf({0.9f}));
}
