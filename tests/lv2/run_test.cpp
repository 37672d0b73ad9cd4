// The plug-in run through lilv: every run is the engine's 32-bit block, held
// bit for bit to the independent model (tests/support/reference_engine) with
// the instance's own noise seeds, and compared with the VST2 edition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "engine/engine.h"
#include "lv2/ports.h"
#include "common/seeds.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/model_runs.h"
#include "tests/support/reference_engine.h"

namespace {

using lv2host::Instance;
using lv2host::modelParameters;
using lv2host::modelRender;
using lv2host::sameBits;
using lv2host::seedNumber;
using testhost::floatUnit;
using testhost::Stereo;

constexpr ParameterValues kMoving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};

// Music that never falls below the engine's quiet threshold (1.18e-23), so
// that the noise seeds reach only the dither, not the filter.
Stereo<float> loud(std::size_t frames)
{
    Stereo<float> s = testhost::musicLike(frames, 4);
    for (std::vector<float>* channel : {&s.left, &s.right}) {
        for (float& x : *channel) {
            x = std::fabs(x) < 1e-6f ? 1e-6f : x;
        }
    }
    return s;
}

}  // namespace

TEST(Seeds, TheSequenceStaysInTheVst2RangeAndDoesNotRepeat)
{
    std::unordered_set<std::uint32_t> seen;
    for (std::uint64_t k = 0; k < 200000; ++k) {
        const std::uint32_t seed = seedAt(k);
        ASSERT_GE(seed, 2147483649u) << k;  // 2^32 minus a positive rand() of glibc
        ASSERT_TRUE(seen.insert(seed).second) << "seed " << k << " repeats";
    }
}

// Run lengths from 0 up to more than the engine's run of frames, odd ones,
// and 0-frame runs between others, which shift the ramps as a 0-frame VST2
// block does; the controls change between runs.
TEST(Run, EveryRunIsTheModelsBlockBitForBit)
{
    Instance instance;
    const std::uint64_t k = seedNumber(instance);
    const Stereo<float> music = testhost::musicLike(9000, 2);
    const std::vector<std::vector<std::uint32_t>> cases = {
        {1}, {77}, {512}, {4096}, {0, 1}, {0, 333, 1, 4096, 0, 0, 128, 129}};
    instance.set(kMoving);
    for (const std::vector<std::uint32_t>& lengths : cases) {
        instance.activate();
        const Stereo<float> out = instance.render(music, lengths);
        EXPECT_TRUE(sameBits(out, modelRender(k, kMoving, 44100.0f, music, lengths)))
            << "runs of " << lengths.front() << (lengths.size() > 1 ? " and others" : "");
    }

    // A new value at each run, read at its start.
    instance.activate();
    reference::Engine model(seedAt(k), seedAt(k + 1));
    model.parameters = modelParameters(kMoving);
    Stereo<float> out(music.frames()), expected = music;
    for (std::size_t at = 0, n = 0; at < music.frames(); at += 300, ++n) {
        const float value = static_cast<float>((n * 37) % 101) / 100.0f;
        instance.controls[n % kNumParameters] = value;
        float* const fields[] = {&model.parameters.attack,  &model.parameters.release,
                                 &model.parameters.baseFrq, &model.parameters.moveFrq,
                                 &model.parameters.baseRes, &model.parameters.moveRes,
                                 &model.parameters.output};
        *fields[n % kNumParameters] = value;
        instance.run(music.left.data() + at, music.right.data() + at, out.left.data() + at,
                     out.right.data() + at, 300);
        model.processFloat(expected.left.data() + at, expected.right.data() + at, 300);
    }
    EXPECT_TRUE(sameBits(out, expected));
}

TEST(Run, InPlaceAndCrosswiseGiveWhatSeparateBuffersGive)
{
    Instance instance;
    instance.set(kMoving);
    const Stereo<float> music = testhost::musicLike(3000, 6);
    const Stereo<float> apart = instance.render(music, {500});
    for (const bool crosswise : {false, true}) {
        instance.activate();
        Stereo<float> buffers = music;
        float* left = buffers.left.data();
        float* right = buffers.right.data();
        for (std::size_t at = 0; at < music.frames(); at += 500) {
            if (crosswise) {
                instance.run(left + at, right + at, right + at, left + at, 500);
            } else {
                instance.run(left + at, right + at, left + at, right + at, 500);
            }
        }
        if (crosswise) {
            std::swap(buffers.left, buffers.right);
        }
        EXPECT_TRUE(sameBits(buffers, apart)) << (crosswise ? "crosswise" : "in place");
    }
}

// Each instance's dither lies within 0.914 float units of the result before
// it; two of them can then round up to two units apart, and no further where
// the seeds do not reach the filter.
TEST(Run, TwoInstancesDitherDifferentlyOverTheSameFilter)
{
    Instance a, b;
    const std::uint64_t ka = seedNumber(a), kb = seedNumber(b);
    EXPECT_NE(ka, kb);
    a.set(kMoving);
    b.set(kMoving);
    const Stereo<float> music = loud(8192);
    const Stereo<float> outA = a.render(music, {512});
    const Stereo<float> outB = b.render(music, {512});
    int differing = 0;
    for (std::size_t i = 0; i < music.frames(); ++i) {
        for (auto [x, y] : {std::pair{outA.left[i], outB.left[i]}, std::pair{outA.right[i], outB.right[i]}}) {
            differing += x != y;
            ASSERT_LE(std::fabs(x - y), 2.0 * floatUnit(std::max(std::fabs(x), std::fabs(y)))) << i;
        }
    }
    EXPECT_GT(differing, 1000);
}

// Whatever float a host writes into a control: clamped to 0..1 as a state
// chunk is, and a NaN is the port's default.
TEST(Run, ControlsAreClampedAndANaNIsThePortsDefault)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct {
        float given;
        float means;  // NaN: the port's default
    } cases[] = {
        {-0.25f, 0.0f}, {1.75f, 1.0f},  {kInfinity, 1.0f}, {-kInfinity, 0.0f},
        {kNaN, kNaN},   {-3e38f, 0.0f}, {-0.0f, -0.0f},    {1e-40f, 1e-40f},
    };
    Instance instance;
    const std::uint64_t k = seedNumber(instance);
    const Stereo<float> music = testhost::musicLike(1024, 3);
    for (const ParameterInfo& info : kParameterTable) {
        for (const auto& c : cases) {
            ParameterValues given = kMoving, means = kMoving;
            given.*info.field = c.given;
            means.*info.field = std::isnan(c.means) ? info.defaultValue : c.means;
            instance.set(given);
            instance.activate();
            EXPECT_TRUE(sameBits(instance.render(music, {256}),
                                 modelRender(k, means, 44100.0f, music, {256})))
                << info.symbol << " = " << c.given;
        }
    }
}

TEST(Run, ActivateGivesTheFirstOutputAgain)
{
    Instance instance;
    instance.set(kMoving);
    const Stereo<float> music = testhost::musicLike(2048, 7);
    const Stereo<float> first = instance.render(music, {300});

    // A history to forget: other settings, silence, a NaN sample.
    instance.controls[kBaseRes] = 1.0f;
    Stereo<float> odd(4000);
    odd.left[17] = std::numeric_limits<float>::quiet_NaN();
    instance.render(odd, {1000});
    instance.render(music, {64});

    instance.activate();
    instance.set(kMoving);
    EXPECT_TRUE(sameBits(instance.render(music, {300}), first));
}

TEST(Run, ZeroFramesWriteNothing)
{
    Instance instance;
    const Stereo<float> music = testhost::musicLike(64, 1);
    std::vector<float> left(64, 12345.0f), right(64, -12345.0f);
    instance.run(music.left.data(), music.right.data(), left.data(), right.data(), 0);
    EXPECT_EQ(left, std::vector<float>(64, 12345.0f));
    EXPECT_EQ(right, std::vector<float>(64, -12345.0f));
}

TEST(Run, PortsPastTheLastAreIgnored)
{
    Instance instance;
    const std::uint64_t k = seedNumber(instance);
    float sentinel = 0.25f;
    for (std::uint32_t port : {kLumpetLv2.numPorts, kLumpetLv2.numPorts + 1, 1000u, 0xFFFFFFFFu}) {
        lilv_instance_connect_port(instance.get(), port, &sentinel);
        lilv_instance_connect_port(instance.get(), port, nullptr);
        lilv_instance_connect_port(instance.get(), port, &sentinel);
    }
    const Stereo<float> music = testhost::musicLike(2048, 5);
    EXPECT_TRUE(sameBits(instance.render(music, {512}),
                         modelRender(k, defaultParameterValues(), 44100.0f, music, {512})));
    EXPECT_EQ(sentinel, 0.25f);
}

// The host's rate as the VST2 edition takes the float it is sent: no rate
// (below +0, NaN) runs as +0 Hz; a double beyond the floats is infinite.
TEST(Run, TheHostsSampleRateAsTheVst2EditionTakesIt)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double given;
        float runsAt;
    } rates[] = {
        {48000.0, 48000.0f},
        {22050.5, 22050.5f},
        {0.0, 0.0f},
        {-0.0, 0.0f},
        {-44100.0, 0.0f},
        {std::numeric_limits<double>::quiet_NaN(), 0.0f},
        {-kInfinity, 0.0f},
        {3.4e38, 3.4e38f},
        {0x1.fffffep+127, std::numeric_limits<float>::max()},
        {0x1.ffffffp+127, std::numeric_limits<float>::infinity()},
        {1e300, std::numeric_limits<float>::infinity()},
        {kInfinity, std::numeric_limits<float>::infinity()},
    };
    const Stereo<float> music = testhost::musicLike(1024, 8);
    for (const auto& rate : rates) {
        Instance instance(rate.given);
        const std::uint64_t k = seedNumber(instance, rate.runsAt);
        instance.set(kMoving);
        EXPECT_TRUE(sameBits(instance.render(music, {256}),
                             modelRender(k, kMoving, rate.runsAt, music, {256})))
            << "rate " << rate.given;
    }
}
