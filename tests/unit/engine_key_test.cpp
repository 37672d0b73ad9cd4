// The engine keyed: each channel's envelope follows a key channel while the
// filter processes the input.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;
// Both depths far from 0, so the envelope moves cutoff and damping.
constexpr ParameterValues kMoving{0.3f, 0.7f, 0.3f, 0.9f, 0.4f, 0.8f, 1.0f};

template <class Sample>
struct Stereo {
    std::vector<Sample> left, right;
    explicit Stereo(std::size_t frames) : left(frames), right(frames) {}
};

// A render of `in` block by block; `key` null for plain Lumpet, and
// `silentKey` null channels instead of a key.
template <class Sample>
Stereo<Sample> render(const Stereo<Sample>& in, const Stereo<Sample>* key, bool silentKey = false,
                      int block = 300)
{
    EngineState state = initialEngineState(0x1234567u, 0x89abcdeu);
    Stereo<Sample> out(in.left.size());
    for (std::size_t at = 0; at < in.left.size(); at += block) {
        const int frames = static_cast<int>(std::min<std::size_t>(block, in.left.size() - at));
        const Sample* inputs[2] = {in.left.data() + at, in.right.data() + at};
        Sample* outputs[2] = {out.left.data() + at, out.right.data() + at};
        const Sample* silent[2] = {nullptr, nullptr};
        const Sample* keys[2] = {};
        if (key != nullptr) {
            keys[0] = key->left.data() + at;
            keys[1] = key->right.data() + at;
        }
        processBlock(state, kMoving, kRate, inputs, outputs, frames,
                     silentKey ? silent : key != nullptr ? keys : nullptr);
    }
    return out;
}

template <class Sample>
bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b, std::size_t from = 0,
              std::size_t to = std::numeric_limits<std::size_t>::max())
{
    to = std::min(to, a.size());
    return std::memcmp(a.data() + from, b.data() + from, (to - from) * sizeof(Sample)) == 0;
}

// Music-like input with the samples the guard replaces: zeros, subnormals,
// NaN and infinities.
template <class Sample>
Stereo<Sample> awkwardInput(std::size_t frames)
{
    Stereo<Sample> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        const double burst = (i / 2000) % 2 == 0 ? 0.9 : 0.05;
        s.left[i] = static_cast<Sample>(burst * std::sin(0.031 * t));
        s.right[i] = static_cast<Sample>(0.5 * std::sin(0.0071 * t) * std::sin(0.2 * t));
        if (i >= 5000 && i < 5600) {
            s.left[i] = s.right[i] = 0;
        }
    }
    s.left[700] = std::numeric_limits<Sample>::quiet_NaN();
    s.right[701] = std::numeric_limits<Sample>::infinity();
    s.left[702] = -std::numeric_limits<Sample>::infinity();
    s.right[5100] = std::numeric_limits<Sample>::denorm_min();
    return s;
}

Stereo<double> steadyTone(std::size_t frames)
{
    Stereo<double> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = s.right[i] = 0.3 * std::sin(2.0 * M_PI * 2000.0 * i / kRate);
    }
    return s;
}

double rms(const std::vector<double>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += v[i] * v[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

template <class Sample>
class KeyedEngine : public ::testing::Test {};
using Paths = ::testing::Types<float, double>;
TYPED_TEST_SUITE(KeyedEngine, Paths);

}  // namespace

// The input as its own key is plain Lumpet, bit for bit, also processing in
// place with the key, the input and the output one array.
TYPED_TEST(KeyedEngine, TheInputAsKeyIsPlainLumpet)
{
    const Stereo<TypeParam> in = awkwardInput<TypeParam>(9000);
    const Stereo<TypeParam> plain = render(in, static_cast<const Stereo<TypeParam>*>(nullptr));
    const Stereo<TypeParam> keyed = render(in, &in);
    EXPECT_TRUE(sameBits(plain.left, keyed.left));
    EXPECT_TRUE(sameBits(plain.right, keyed.right));

    Stereo<TypeParam> buffer = in;
    EngineState state = initialEngineState(0x1234567u, 0x89abcdeu);
    for (std::size_t at = 0; at < 9000; at += 300) {
        TypeParam* channels[2] = {buffer.left.data() + at, buffer.right.data() + at};
        const TypeParam* const* readOnly = channels;
        processBlock(state, kMoving, kRate, readOnly, channels, 300, readOnly);
    }
    EXPECT_TRUE(sameBits(plain.left, buffer.left));
    EXPECT_TRUE(sameBits(plain.right, buffer.right));
}

// A silent key (null channels) is a key of zeros; a key's NaN, infinities and
// subnormals count as silence, as the input's do.
TYPED_TEST(KeyedEngine, SilentAndNonFiniteKeysAreAKeyOfZeros)
{
    const Stereo<TypeParam> in = awkwardInput<TypeParam>(6000);
    const Stereo<TypeParam> zeros(6000);
    const Stereo<TypeParam> ofZeros = render(in, &zeros);
    const Stereo<TypeParam> silent = render(in, static_cast<const Stereo<TypeParam>*>(nullptr), true);
    EXPECT_TRUE(sameBits(ofZeros.left, silent.left));
    EXPECT_TRUE(sameBits(ofZeros.right, silent.right));

    Stereo<TypeParam> odd(6000);
    for (std::size_t i = 0; i + 3 < 6000; i += 7) {
        odd.left[i] = std::numeric_limits<TypeParam>::quiet_NaN();
        odd.right[i] = std::numeric_limits<TypeParam>::infinity() * (i % 2 == 0 ? 1 : -1);
        odd.left[i + 3] = std::numeric_limits<TypeParam>::denorm_min();
    }
    const Stereo<TypeParam> nonFinite = render(in, &odd);
    EXPECT_TRUE(sameBits(ofZeros.left, nonFinite.left));
    EXPECT_TRUE(sameBits(ofZeros.right, nonFinite.right));
}

// A burst in the left key over a steady tone: nothing changes before it nor
// in the right channel; the left output moves while the burst lasts and
// comes back to the unkeyed level once the envelope has fallen again.
TEST(KeyedEngineBurst, MovesTheFilterWhereTheBurstIsAndNowhereElse)
{
    constexpr std::size_t kFrames = 44100, kFrom = 10000, kTo = 14000;
    const Stereo<double> tone = steadyTone(kFrames);
    Stereo<double> key(kFrames);
    for (std::size_t i = kFrom; i < kTo; ++i) {
        key.left[i] = 0.8 * std::sin(0.05 * static_cast<double>(i));
    }
    const Stereo<double> quiet(kFrames);
    const Stereo<double> keyed = render(tone, &key, false, 512);
    const Stereo<double> unkeyed = render(tone, &quiet, false, 512);

    EXPECT_TRUE(sameBits(keyed.left, unkeyed.left, 0, kFrom));
    EXPECT_FALSE(sameBits(keyed.left, unkeyed.left, kFrom, kFrom + 600));
    EXPECT_TRUE(sameBits(keyed.right, unkeyed.right));

    const double during = rms(keyed.left, kFrom + 1000, kTo);
    const double restDuring = rms(unkeyed.left, kFrom + 1000, kTo);
    EXPECT_GT(std::fabs(during / restDuring - 1.0), 0.5) << during << " vs " << restDuring;
    const double after = rms(keyed.left, kFrames - 10000, kFrames);
    const double restAfter = rms(unkeyed.left, kFrames - 10000, kFrames);
    EXPECT_NEAR(after / restAfter, 1.0, 0.01);
}
