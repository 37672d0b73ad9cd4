// The envelope filter through the binary interface, on both paths: exact
// agreement with the plain reference model, and the cases that can be
// derived by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/plugin_host.h"
#include "tests/support/reference_engine.h"

using testhost::Effect;
using testhost::Stereo;

namespace {

// An instance and a reference model with the same seeds.
struct Twin {
    std::uint32_t seedLeft = 0, seedRight = 0;
    std::unique_ptr<Effect> effect;
    std::unique_ptr<reference::Engine> model;

    explicit Twin(unsigned seed = 1234)
    {
        std::srand(seed);
        reference::drawSeeds(seedLeft, seedRight);
        std::srand(seed);
        effect = std::make_unique<Effect>();
        model = std::make_unique<reference::Engine>(seedLeft, seedRight);
    }

    void set(const reference::Parameters& p)
    {
        model->parameters = p;
        const float values[] = {p.attack, p.release, p.baseFrq, p.moveFrq, p.baseRes, p.moveRes, p.output};
        for (int i = 0; i < 7; ++i) {
            effect->setParameter(i, values[i]);
        }
    }

    void setSampleRate(float rate)
    {
        model->sampleRate = rate;
        effect->setSampleRate(rate);
    }
};

template <typename Sample>
bool sameBits(Sample a, Sample b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Stereo<double> widen(const Stereo<float>& s)
{
    Stereo<double> d(s.frames());
    for (std::size_t i = 0; i < s.frames(); ++i) {
        d.left[i] = s.left[i];
        d.right[i] = s.right[i];
    }
    return d;
}

enum class Input { Music, Silence, Tiny, Loud, NonFinite, Huge };

Stereo<float> makeInput(Input kind, std::size_t frames)
{
    Stereo<float> s = testhost::musicLike(frames, 7);
    for (std::size_t i = 0; i < frames; ++i) {
        switch (kind) {
        case Input::Music:
            break;
        case Input::Silence:
            s.left[i] = (i % 2) ? 0.0f : -0.0f;
            s.right[i] = 0.0f;
            break;
        case Input::Tiny:  // around the quiet threshold, subnormals included
            s.left[i] = s.left[i] * 1e-22f;
            s.right[i] = (i % 3 == 0) ? std::numeric_limits<float>::denorm_min() : s.right[i] * 3e-23f;
            break;
        case Input::Loud:
            s.left[i] *= 40.0f;
            s.right[i] = (i % 97 == 0) ? 3e38f : s.right[i];
            break;
        case Input::Huge:  // the double path scales these frames to near the largest double
        case Input::NonFinite:
            if (i % 301 == 5) s.left[i] = std::numeric_limits<float>::quiet_NaN();
            if (i % 409 == 9) s.right[i] = -std::numeric_limits<float>::infinity();
            if (i % 777 == 11) s.left[i] = std::numeric_limits<float>::infinity();
            break;
        }
    }
    return s;
}

struct AgreementCase {
    const char* name;
    reference::Parameters parameters;
    float sampleRate;
    Input input;
    std::vector<int> blocks;  // block sizes, repeated until the input is used up
};

const AgreementCase kAgreementCases[] = {
    {"defaults", {}, 44100.0f, Input::Music, {512}},
    {"moving", {0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f}, 44100.0f, Input::Music, {512}},
    {"downwards", {0.1f, 0.2f, 0.9f, 0.1f, 0.8f, 0.2f, 0.6f}, 48000.0f, Input::Music, {17, 1, 256}},
    {"fastest", {0.0f, 0.0f, 0.3f, 1.0f, 0.95f, 1.0f, 1.0f}, 22050.0f, Input::Music, {64}},
    {"slowest", {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f}, 96000.0f, Input::Music, {2027}},
    {"odd_rate", {0.3f, 0.7f, 0.6f, 0.9f, 0.5f, 0.8f, 0.9f}, 1234.5678f, Input::Music, {100, 0, 33, -5}},
    {"rate_zero", {0.5f, 1.0f, 0.5f, 0.75f, 0.2f, 0.6f, 1.0f}, 0.0f, Input::Music, {128}},
    {"high_rate", {0.2f, 0.4f, 0.7f, 0.7f, 0.6f, 0.3f, 1.0f}, 768000.0f, Input::Music, {4096}},
    {"silence", {0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f}, 44100.0f, Input::Silence, {512}},
    {"tiny", {0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f}, 44100.0f, Input::Tiny, {300}},
    {"loud", {0.4f, 0.6f, 0.55f, 0.8f, 0.99f, 0.7f, 1.0f}, 44100.0f, Input::Loud, {512}},
    {"non_finite", {0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f}, 44100.0f, Input::NonFinite, {256}},
    {"huge", {}, 44100.0f, Input::Huge, {256}},  // overflows the filter on the double path
    {"exact_half_holds", {0.0f, 0.3f, 0.5f, 0.9f, 0.3f, 0.8f, 1.0f}, 88200.0f, Input::Music, {512}},
    {"exact_quarter_holds", {0.0f, 0.3f, 0.5f, 0.1f, 0.3f, 0.2f, 1.0f}, 176400.0f, Input::Music, {512}},
    {"out_of_range", {-0.5f, 1.5f, 2.0f, -1.0f, -0.25f, 3.0f, 2.5f}, 44100.0f, Input::Music, {512}},
};

void PrintTo(const AgreementCase& c, std::ostream* os)
{
    *os << c.name;
}

class Agreement : public ::testing::TestWithParam<AgreementCase> {};

// Runs the case on the float path, the double path, or alternating between them.
enum class Path { Float, Double, Alternate };

void runCase(const AgreementCase& c, Path path)
{
    Twin twin;
    twin.set(c.parameters);
    twin.setSampleRate(c.sampleRate);
    const Stereo<float> input = makeInput(c.input, 6000);
    std::size_t at = 0;
    for (std::size_t b = 0; at < input.frames(); ++b) {
        const int wanted = c.blocks[b % c.blocks.size()];
        const int frames = wanted <= 0 ? wanted : static_cast<int>(std::min<std::size_t>(wanted, input.frames() - at));
        const std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 0;
        const bool useFloat = path == Path::Float || (path == Path::Alternate && b % 2 == 0);
        if (b == 4) {  // a change mid-stream: the ramps move from the old values to the new
            reference::Parameters changed = c.parameters;
            changed.baseFrq = 1.0f - changed.baseFrq * 0.5f;
            changed.baseRes = 0.5f * changed.baseRes + 0.25f;
            changed.output = 0.8f;
            changed.moveFrq = 0.5f * changed.moveFrq + 0.3f;
            twin.set(changed);
        }
        if (useFloat) {
            std::vector<float> l(input.left.begin() + at, input.left.begin() + at + n);
            std::vector<float> r(input.right.begin() + at, input.right.begin() + at + n);
            std::vector<float> outL(n + 1, 7.0f), outR(n + 1, 7.0f);
            float* in[2] = {l.data(), r.data()};
            float* out[2] = {outL.data(), outR.data()};
            twin.effect->processReplacing(in, out, frames);
            twin.model->processFloat(l.data(), r.data(), frames);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(sameBits(outL[i], l[i])) << "left frame " << at + i << ": " << outL[i] << " vs " << l[i];
                ASSERT_TRUE(sameBits(outR[i], r[i])) << "right frame " << at + i << ": " << outR[i] << " vs " << r[i];
            }
            ASSERT_EQ(outL[n], 7.0f);  // nothing past the block
            ASSERT_EQ(outR[n], 7.0f);
        } else {
            std::vector<double> l(input.left.begin() + at, input.left.begin() + at + n);
            std::vector<double> r(input.right.begin() + at, input.right.begin() + at + n);
            if (c.input == Input::Huge) {
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t frame = at + i;
                    if (frame % 1000 >= 3 && frame % 1000 < 40) {
                        l[i] = frame % 2 ? 1.7e308 : -1.7e308;
                        r[i] = 1e300 * static_cast<double>(frame % 3 - 1);
                    }
                }
            }
            std::vector<double> outL(n + 1, 7.0), outR(n + 1, 7.0);
            double* in[2] = {l.data(), r.data()};
            double* out[2] = {outL.data(), outR.data()};
            twin.effect->processDoubleReplacing(in, out, frames);
            twin.model->processDouble(l.data(), r.data(), frames);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(sameBits(outL[i], l[i])) << "left frame " << at + i << ": " << outL[i] << " vs " << l[i];
                ASSERT_TRUE(sameBits(outR[i], r[i])) << "right frame " << at + i << ": " << outR[i] << " vs " << r[i];
            }
            ASSERT_EQ(outL[n], 7.0);
            ASSERT_EQ(outR[n], 7.0);
        }
        at += n;
    }
}

}  // namespace

TEST_P(Agreement, FloatPathMatchesTheModelBitForBit)
{
    runCase(GetParam(), Path::Float);
}

TEST_P(Agreement, DoublePathMatchesTheModelBitForBit)
{
    runCase(GetParam(), Path::Double);
}

TEST_P(Agreement, AlternatingPathsMatchTheModelBitForBit)
{
    runCase(GetParam(), Path::Alternate);
}

INSTANTIATE_TEST_SUITE_P(Cases, Agreement, ::testing::ValuesIn(kAgreementCases),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) {
                             return std::string(info.param.name);
                         });

// The first frame after construction with the defaults at 44100 Hz: the
// depths are 0, a hold happens, the filter starts from zero, so
// y = -sin(cutoff x damping x x / 2) x gain with the frame's ramp values.
TEST(FirstFrame, OneFrameUsesTheTargetsTwoFramesStartHalfWay)
{
    const double x = 0.25;
    {
        Effect effect;
        std::vector<double> l{x}, r{-x}, outL, outR;
        effect.process(l, r, outL, outR);
        EXPECT_EQ(outL[0], (0.0 - std::sin(1.225 * ((1.0 * x - 0.0) - 1.0 * 0.0) * 0.5)) * 1.0);
        EXPECT_EQ(outR[0], -outL[0]);
    }
    {
        Effect effect;
        std::vector<double> l{x, x}, r{x, x}, outL, outR;
        effect.process(l, r, outL, outR);
        const double cutoff = 0.5 * 1.225 + 0.5 * 0.5;  // r = 1/2 between 0.5 and 1.225
        const double damping = 0.5 * 1.0 + 0.5 * 0.5;
        EXPECT_EQ(outL[0], (0.0 - std::sin(cutoff * ((damping * x - 0.0) - damping * 0.0) * 0.5)) * 1.0);
        EXPECT_EQ(outL[0], outR[0]);
    }
}

// Silent input meets the seeds: the first substitute is seed x 1.18e-17, and
// the seeds are 2^32 minus the process's next two rand() values, left first.
TEST(Seeds, SilenceIsDrivenByTheSeedsDrawnLeftThenRight)
{
    std::srand(99);
    const std::uint32_t first = 0u - static_cast<std::uint32_t>(std::rand());
    const std::uint32_t second = 0u - static_cast<std::uint32_t>(std::rand());
    const std::uint32_t third = 0u - static_cast<std::uint32_t>(std::rand());
    std::srand(99);
    Effect a;
    Effect b;  // draws the values after a's
    for (auto [effect, seedL, seedR] : {std::tuple{&a, first, second}, std::tuple{&b, third, 0u}}) {
        std::vector<double> l{0.0}, r{0.0}, outL, outR;
        effect->process(l, r, outL, outR);
        const double xL = static_cast<double>(seedL) * 1.18e-17;
        EXPECT_GE(seedL, 16386u);
        EXPECT_EQ(outL[0], (0.0 - std::sin(1.225 * xL * 0.5)) * 1.0);
        if (seedR != 0) {
            const double xR = static_cast<double>(seedR) * 1.18e-17;
            EXPECT_EQ(outR[0], (0.0 - std::sin(1.225 * xR * 0.5)) * 1.0);
        }
    }
}

// An empty call (0 or negative frames) writes and reads nothing but shifts
// the ramps: the next block starts at the targets, so four frames in one
// block then equal four one-frame blocks (which use the targets exactly).
TEST(EmptyBlock, ShiftsTheRampsAndTouchesNoSample)
{
    for (int empty : {0, -1, -100000}) {
        Twin stepped(5), single(5), ramped(5);
        std::vector<double> l{0.5, -0.25, 0.125, 0.75}, r{0.1, 0.2, -0.3, 0.4};

        double* none[2] = {nullptr, nullptr};  // no sample may be touched
        stepped.effect->processDoubleReplacing(none, none, empty);
        std::vector<double> steppedL, steppedR;
        stepped.effect->process(l, r, steppedL, steppedR);

        std::vector<double> singleL, singleR;
        for (int i = 0; i < 4; ++i) {
            std::vector<double> oneL{l[i]}, oneR{r[i]}, outL, outR;
            single.effect->process(oneL, oneR, outL, outR);
            singleL.push_back(outL[0]);
            singleR.push_back(outR[0]);
        }
        std::vector<double> rampedL, rampedR;
        ramped.effect->process(l, r, rampedL, rampedR);

        EXPECT_EQ(steppedL, singleL) << empty;
        EXPECT_EQ(steppedR, singleR) << empty;
        EXPECT_NE(steppedL, rampedL) << empty;

        float* noneF[2] = {nullptr, nullptr};
        stepped.effect->processReplacing(noneF, noneF, empty);  // the float path too
    }
}

// Both inputs of a frame are read before either output is written.
TEST(InPlace, SameAndCrosswiseBuffersGiveTheSeparateResult)
{
    const Stereo<float> input = testhost::musicLike(1500, 3);
    for (bool doublePath : {false, true}) {
        for (int layout = 0; layout < 2; ++layout) {  // 0: in place, 1: crosswise
            Twin separate(11), shared(11);
            std::vector<double> sepL, sepR, bufL, bufR;
            std::vector<float> sepLf, sepRf, bufLf, bufRf;
            if (doublePath) {
                const Stereo<double> in = widen(input);
                separate.effect->process(in.left, in.right, sepL, sepR);
                bufL = in.left;
                bufR = in.right;
                double* ins[2] = {bufL.data(), bufR.data()};
                double* outs[2] = {layout == 0 ? bufL.data() : bufR.data(), layout == 0 ? bufR.data() : bufL.data()};
                shared.effect->processDoubleReplacing(ins, outs, 1500);
                EXPECT_EQ(layout == 0 ? bufL : bufR, sepL);
                EXPECT_EQ(layout == 0 ? bufR : bufL, sepR);
            } else {
                separate.effect->process(input.left, input.right, sepLf, sepRf);
                bufLf = input.left;
                bufRf = input.right;
                float* ins[2] = {bufLf.data(), bufRf.data()};
                float* outs[2] = {layout == 0 ? bufLf.data() : bufRf.data(), layout == 0 ? bufRf.data() : bufLf.data()};
                shared.effect->processReplacing(ins, outs, 1500);
                EXPECT_EQ(layout == 0 ? bufLf : bufRf, sepLf);
                EXPECT_EQ(layout == 0 ? bufRf : bufLf, sepRf);
            }
        }
    }
}

// The double path is the float path before its dither and rounding: the
// float output lies within the dither's 0.914 units in the last place plus
// half a unit of rounding, and the double result rounded is within one step.
TEST(Paths, FloatOutputIsTheDoubleResultDitheredAndRounded)
{
    const Stereo<float> input = makeInput(Input::Music, 8192);
    Twin f(21), d(21);
    const reference::Parameters moving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};
    f.set(moving);
    d.set(moving);
    const Stereo<float> outF = testhost::render(*f.effect, input, 512);
    const Stereo<double> outD = testhost::renderDouble(*d.effect, widen(input), 512);
    int differing = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < input.frames(); ++i) {
        for (auto [y, out] : {std::pair{outD.left[i], outF.left[i]}, std::pair{outD.right[i], outF.right[i]}}) {
            int e = 0;
            std::frexp(static_cast<double>(static_cast<float>(y)), &e);
            const double unit = std::ldexp(1.0, e - 24);  // one unit in the last place at y's exponent
            const double distance = std::fabs(static_cast<double>(out) - y) / unit;
            ASSERT_LE(distance, 1.4139) << i;
            largest = std::max(largest, distance);
            const float rounded = static_cast<float>(y);
            ASSERT_LE(std::fabs(static_cast<double>(rounded) - out), 2.0 * unit) << i;
            differing += rounded != out;
        }
    }
    EXPECT_GT(differing, 100);  // the dither is really there
    EXPECT_GT(largest, 1.2);    // and spans most of its +-0.914 units
}

TEST(Paths, SwitchingPathsEveryBlockKeepsTheStreamOfEachPath)
{
    const Stereo<float> input = makeInput(Input::Music, 4096);
    Twin mixed(8), floats(8), doubles(8);
    const Stereo<float> allFloat = testhost::render(*floats.effect, input, 256);
    const Stereo<double> allDouble = testhost::renderDouble(*doubles.effect, widen(input), 256);
    for (std::size_t at = 0, b = 0; at < input.frames(); at += 256, ++b) {
        if (b % 2 == 0) {
            std::vector<float> l(input.left.begin() + at, input.left.begin() + at + 256);
            std::vector<float> r(input.right.begin() + at, input.right.begin() + at + 256);
            std::vector<float> outL, outR;
            mixed.effect->process(l, r, outL, outR);
            ASSERT_TRUE(std::equal(outL.begin(), outL.end(), allFloat.left.begin() + at)) << at;
            ASSERT_TRUE(std::equal(outR.begin(), outR.end(), allFloat.right.begin() + at)) << at;
        } else {
            std::vector<double> l(input.left.begin() + at, input.left.begin() + at + 256);
            std::vector<double> r(input.right.begin() + at, input.right.begin() + at + 256);
            std::vector<double> outL, outR;
            mixed.effect->process(l, r, outL, outR);
            ASSERT_TRUE(std::equal(outL.begin(), outL.end(), allDouble.left.begin() + at)) << at;
            ASSERT_TRUE(std::equal(outR.begin(), outR.end(), allDouble.right.begin() + at)) << at;
        }
    }
}

// With output at 0 the gain ramp reaches 0 on the last frame of the next
// block; from then on the double path gives exact zeros and the float path
// its dither alone.
TEST(OutputZero, DoublePathGivesZerosFloatPathOnlyItsDither)
{
    Effect d, f;
    d.setParameter(6, 0.0f);
    f.setParameter(6, 0.0f);
    const Stereo<float> input = makeInput(Input::Music, 2048);
    const Stereo<double> outD = testhost::renderDouble(d, widen(input), 512);
    const Stereo<float> outF = testhost::render(f, input, 512);
    EXPECT_NE(outD.left[100], 0.0);  // the first block still ramps down
    EXPECT_EQ(outD.left[511], 0.0);
    int nonZero = 0;
    for (std::size_t i = 512; i < input.frames(); ++i) {
        ASSERT_EQ(outD.left[i], 0.0) << i;
        ASSERT_EQ(outD.right[i], 0.0) << i;
        ASSERT_LE(std::fabs(outF.left[i]), 5.45e-8f) << i;
        ASSERT_LE(std::fabs(outF.right[i]), 5.45e-8f) << i;
        nonZero += outF.left[i] != 0.0f;
    }
    EXPECT_GT(nonZero, 1000);
}

// Equal input on both channels, never below the quiet threshold: the two
// channels compute the same values; only the float path's dither differs.
TEST(Channels, EqualInputsGiveEqualChannelsOnTheDoublePath)
{
    Stereo<float> input = testhost::musicLike(3000, 5);
    for (std::size_t i = 0; i < input.frames(); ++i) {
        input.left[i] = input.right[i] = 0.3f + 0.5f * input.left[i];
    }
    Effect d, f;
    d.setParameter(3, 0.9f);
    f.setParameter(3, 0.9f);
    const Stereo<double> outD = testhost::renderDouble(d, widen(input), 333);
    const Stereo<float> outF = testhost::render(f, input, 333);
    EXPECT_EQ(outD.left, outD.right);
    int differing = 0;
    for (std::size_t i = 0; i < input.frames(); ++i) {
        differing += outF.left[i] != outF.right[i];
        ASSERT_LE(std::fabs(outF.left[i] - outF.right[i]), 3.0f * std::numeric_limits<float>::epsilon() * std::fabs(outF.left[i]) + 1e-30f);
    }
    EXPECT_GT(differing, 0);
}
