// Parameters as a host sees them: names, labels, display texts, values,
// out-of-range indices, and when a change reaches the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/plugin_host.h"

using testhost::Effect;

namespace {

// Last of the seven indices, "Output" in the name table below; its default of 1.0 is the gain the
// ramp test starts from.
constexpr VstInt32 kOutputIndex = 6;

// The 9 bytes a text opcode wrote, checked against canaries after them.
std::string textOf(Effect& effect, VstInt32 opcode, VstInt32 index)
{
    unsigned char buffer[32];
    // The fill is nonzero so that a byte the plug-in left alone can't pass for a zero it wrote.
    std::memset(buffer, 0xA5, sizeof buffer);
    effect.dispatch(opcode, index, 0, buffer);
    for (std::size_t i = 9; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], 0xA5) << "byte " << i << " written";
    }
    // Index 8 must be zero even for a text of eight characters, the longest that fits.
    EXPECT_EQ(buffer[8], 0);
    // The explicit length keeps the zeros in the string, so the comparison also covers the bytes
    // after the terminator; building it from the pointer alone would stop at the first zero.
    return std::string(reinterpret_cast<const char*>(buffer), 9);
}

// Brings an expected text to the form textOf returns: "Attack" becomes six letters and three
// zeros. Without the padding the lengths would differ and no comparison could succeed.
std::string padded(const char* text)
{
    std::string s(text);
    s.resize(9, '\0');
    return s;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(ParameterNames, NamesAndEmptyLabelsAsNineBytes)
{
    Effect effect;
    const char* names[] = {"Attack", "Release", "BaseFrq", "MoveFrq", "BaseRes", "MoveRes", "Output"};
    const char* defaults[] = {"0.500000", "0.500000", "1.000000", "0.500000", "0.000000", "0.500000", "1.000000"};
    // These defaults are exact in binary, so the float comparison needs no tolerance.
    const float values[] = {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(textOf(effect, effGetParamName, i), padded(names[i])) << i;
        EXPECT_EQ(textOf(effect, effGetParamLabel, i), padded("")) << i;
        EXPECT_EQ(textOf(effect, effGetParamDisplay, i), padded(defaults[i])) << i;
        EXPECT_EQ(effect.getParameter(i), values[i]) << i;
    }
}

TEST(ParameterNames, OutOfRangeIndicesAreIgnoredAndReadAsZero)
{
    Effect effect;
    // The list covers the first index past the end, negative ones and both extremes, so a check of
    // the upper bound alone would not be enough.
    for (VstInt32 index : {7, 8, -1, -7, 1000, std::numeric_limits<VstInt32>::min(),
                           std::numeric_limits<VstInt32>::max()}) {
        // 0.25 is not the default of any parameter, so a write that landed on a real one shows up
        // in the loop at the end.
        effect.setParameter(index, 0.25f);
        EXPECT_EQ(effect.getParameter(index), 0.0f) << index;
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            unsigned char buffer[16];
            std::memset(buffer, 0xA5, sizeof buffer);
            // A bad index must leave even the first byte alone, unlike a valid index with an empty
            // label, which writes nine zeros.
            EXPECT_EQ(effect.dispatch(opcode, index, 0, buffer), 0);
            for (unsigned char byte : buffer) {
                ASSERT_EQ(byte, 0xA5) << "opcode " << opcode << " index " << index;
            }
        }
    }
    for (int i = 0; i < 7; ++i) {  // nothing else changed
        EXPECT_NE(effect.getParameter(i), 0.25f);
    }
    // Index 0 is valid, so here the null pointer alone is what stops the write.
    EXPECT_EQ(effect.dispatch(effGetParamName, 0, 0, nullptr), 0);  // a null buffer is left alone
    EXPECT_EQ(effect.dispatch(effGetParamDisplay, 0, 0, nullptr), 0);
}

struct DisplayCase {
    float value;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DisplayCase.
void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.value << " as \"" << c.text << '"';
}

class Display : public ::testing::TestWithParam<DisplayCase> {};

// Sets a value, reads it back and then compares its text. For example 0.7f is held as about
// 0.69999999, so cutting off gives "0.699999" where rounding would give "0.700000".
TEST_P(Display, ShowsTheStoredValueCutOffNeverRounded)
{
    Effect effect;
    const DisplayCase c = GetParam();
    effect.setParameter(kOutputIndex, c.value);
    const float stored = effect.getParameter(kOutputIndex);
    // NaN compares unequal even to itself, so only its being NaN is checked, not its bits.
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(stored));
    } else {
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&stored, &c.value, sizeof stored), 0);  // stored unchanged, -0.0 included
    }
    EXPECT_EQ(textOf(effect, effGetParamDisplay, kOutputIndex), padded(c.text));
}

// Sign, digits and point share eight characters, so decimals give way as the integer part grows:
// -12.5 shows as "-12.5000". At the upper edge 99999992, the largest float below 100000000, still
// fits, while 100000000 needs nine characters and becomes "Huge!"; with a sign, -9999999 fits and
// -10000000 does not. Cases are named by index because test names may not contain points or minus
// signs.
INSTANTIATE_TEST_SUITE_P(
    Values, Display,
    ::testing::Values(
        DisplayCase{0.0f, "0.000000"}, DisplayCase{0.5f, "0.500000"}, DisplayCase{1.0f, "1.000000"},
        DisplayCase{0.123456789f, "0.123456"}, DisplayCase{0.999999f, "0.999998"},
        DisplayCase{0.7f, "0.699999"}, DisplayCase{0.0000001f, "0.000000"},
        DisplayCase{-0.25f, "-0.25000"}, DisplayCase{-1.5f, "-1.50000"}, DisplayCase{2.5f, "2.500000"},
        DisplayCase{12.7f, "12.69999"}, DisplayCase{123.456f, "123.4560"},
        DisplayCase{1234.5f, "1234.500"}, DisplayCase{65432.1f, "65432.10"},
        DisplayCase{987654.3f, "987654.3"}, DisplayCase{1234567.0f, "1234567."},
        DisplayCase{9999999.0f, "9999999."}, DisplayCase{-12.5f, "-12.5000"},
        DisplayCase{-999999.0f, "-999999."}, DisplayCase{-123456.0f, "-123456."},
        DisplayCase{-0.0f, "0.000000"}, DisplayCase{kNaN, "0.000000"},
        DisplayCase{std::numeric_limits<float>::denorm_min(), "0.000000"},
        DisplayCase{-std::numeric_limits<float>::denorm_min(), "-0.00000"},
        // Integer parts too long for the point are shown whole, without it.
        DisplayCase{12345678.0f, "12345678"}, DisplayCase{10000000.0f, "10000000"},
        DisplayCase{99999992.0f, "99999992"}, DisplayCase{-1234567.0f, "-1234567"},
        DisplayCase{-1000000.0f, "-1000000"}, DisplayCase{-9999999.0f, "-9999999"},
        // Beyond the display's range.
        DisplayCase{100000000.0f, "Huge!"}, DisplayCase{-10000000.0f, "Huge!"},
        DisplayCase{kInf, "Huge!"}, DisplayCase{-kInf, "Huge!"},
        DisplayCase{3.4e38f, "Huge!"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return "case" + std::to_string(info.index); });

// A change reaches the engine at the next block and not before, and the
// gain ramps across that block: with only `output` changed the filter runs
// as before, so each double sample is the unchanged one times the frame's gain.
TEST(ParameterChanges, OutputRampsAcrossTheNextBlock)
{
    const testhost::Stereo<float> input = testhost::musicLike(1024, 4);
    // Seeding before each construction gives both instances the same rand() sequence to draw from;
    // seeded once, the second would carry on where the first stopped.
    std::srand(3);
    Effect changed;
    std::srand(3);
    Effect unchanged;
    std::vector<double> l(input.left.begin(), input.left.begin() + 512);
    std::vector<double> r(input.right.begin(), input.right.begin() + 512);
    std::vector<double> aL, aR, bL, bR;
    // Both instances still have the default output here, so this block sets the baseline: they
    // must agree before the change for the later ratio to mean anything.
    changed.process(l, r, aL, aR);
    unchanged.process(l, r, bL, bR);
    EXPECT_EQ(aL, bL);

    changed.setParameter(kOutputIndex, 0.5f);
    l.assign(input.left.begin() + 512, input.left.end());
    r.assign(input.right.begin() + 512, input.right.end());
    changed.process(l, r, aL, aR);
    unchanged.process(l, r, bL, bR);
    for (int i = 0; i < 512; ++i) {
        // Falls from 511/512 at the first frame to 0 at the last. The gain is thus 0.9990234375 at
        // frame 0, 0.75 at frame 255 and 0.5 at frame 511: the first frame has already left the
        // old gain. These fractions are exact in a double, which is why ASSERT_EQ can demand
        // equality.
        const double remaining = static_cast<double>(512 - 1 - i) / 512.0;
        const double gain = remaining * 1.0 + (1.0 - remaining) * 0.5;
        ASSERT_EQ(aL[i], bL[i] * gain) << i;
        ASSERT_EQ(aR[i], bR[i] * gain) << i;
    }
    EXPECT_EQ(aL[511], bL[511] * 0.5);  // the last frame reaches the target exactly
}
