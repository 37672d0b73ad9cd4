// The meter outputs after each run: the last meter point the engine took in
// that run, the very numbers the engine computes for the same input,
// settings and history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "lv2/ports.h"
#include "lv2/ui/meter_feed.h"
#include "tests/lv2/lilv_host.h"

namespace {

using lv2host::Instance;
using testhost::Stereo;

// Near silence, then a tone: never near the engine's quiet threshold, so
// that the noise seeds reach only the dither and not the meter.
Stereo<float> silenceThenTone(std::size_t silent, std::size_t frames)
{
    Stereo<float> s(frames);
    std::fill(s.left.begin(), s.left.end(), 1e-6f);
    std::fill(s.right.begin(), s.right.end(), 1e-6f);
    for (std::size_t i = silent; i < frames; ++i) {
        const double phase = 2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0;
        s.left[i] = static_cast<float>(0.02 + 0.5 * std::sin(phase));
        s.right[i] = static_cast<float>(0.02 + 0.25 * std::sin(1.5 * phase));
    }
    return s;
}

// The engine alone, run block for block as the host runs the plug-in.
struct EngineRun {
    EngineState state = initialEngineState(1u, 1u);
    MeterPoint last{};
    std::vector<float> scratch[2];

    void run(const ParameterValues& values, const float* left, const float* right,
             std::uint32_t frames)
    {
        scratch[0].resize(frames + 1);
        scratch[1].resize(frames + 1);
        const float* const in[2] = {left, right};
        float* const out[2] = {scratch[0].data(), scratch[1].data()};
        const MeterSink sink{[](void* context, const MeterPoint& point) {
                                 *static_cast<MeterPoint*>(context) = point;
                             },
                             &last};
        processBlock(state, values, 48000.0f, in, out, static_cast<std::int32_t>(frames),
                     nullptr, &sink);
    }
};

float port(const Instance& instance, MeterValue value, bool right)
{
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        if (kMeterPortTable[i].value == value && kMeterPortTable[i].right == right) {
            return instance.meters[i];
        }
    }
    ADD_FAILURE() << "no such meter port";
    return 0.0f;
}

}  // namespace

// Runs of odd lengths around the engine's 64-frame points, 0-frame runs
// between them (the last point stays), the settings changing on the way.
TEST(MeterPorts, ShowTheEnginesLastPointOfEveryRun)
{
    Instance instance(48000.0);
    EXPECT_EQ(port(instance, MeterValue::sampleRate, false), -1.0f) << "written before a run";
    instance.run(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(port(instance, MeterValue::sampleRate, false), 48000.0f);
    EXPECT_EQ(port(instance, MeterValue::envelope, false), 0.0f);

    EngineRun engine;
    const Stereo<float> input = silenceThenTone(3000, 12000);
    const std::uint32_t lengths[] = {1, 63, 64, 65, 0, 200, 512, 0, 0, 1000, 7, 128, 129, 4096};
    ParameterValues values{0.3f, 0.6f, 0.45f, 0.9f, 0.5f, 0.2f, 0.8f};
    std::size_t at = 0;
    for (std::size_t n = 0; at < input.frames(); ++n) {
        const std::uint32_t frames = static_cast<std::uint32_t>(
            std::min<std::size_t>(lengths[n % std::size(lengths)], input.frames() - at));
        if (n == 9) {
            values.moveFrq = 0.1f;  // the envelope now closes the filter
            values.baseRes = 0.8f;
        }
        instance.set(values);
        std::vector<float> outL(frames + 1), outR(frames + 1);
        instance.run(input.left.data() + at, input.right.data() + at, outL.data(), outR.data(),
                     frames);
        engine.run(values, input.left.data() + at, input.right.data() + at, frames);
        at += frames;
        for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
            EXPECT_EQ(instance.meters[i], meterField(engine.last, kMeterPortTable[i]))
                << kMeterPortTable[i].symbol << " after run " << n << " (" << frames
                << " frames, up to frame " << at << ")";
        }
    }
}

// What the ports show means what it says: a tone raises the envelope from
// silence's floor, and the cutoff follows it up or down with MoveFrq.
TEST(MeterPorts, AToneRaisesTheEnvelopeAndMovesTheCutoff)
{
    const Stereo<float> input = silenceThenTone(4800, 9600);
    for (const float moveFrq : {1.0f, 0.0f}) {
        SCOPED_TRACE(moveFrq);
        Instance instance(48000.0);
        ParameterValues values = defaultParameterValues();
        values.baseFrq = 0.5f;
        values.moveFrq = moveFrq;
        instance.set(values);
        std::vector<float> out(4800);
        instance.run(input.left.data(), input.right.data(), out.data(), out.data(), 4800);
        const float silentEnvelope = port(instance, MeterValue::envelope, false);
        const float silentCutoff = port(instance, MeterValue::cutoff, false);
        EXPECT_LT(silentEnvelope, 1e-5f);
        EXPECT_GT(silentCutoff, 0.0f);
        instance.run(input.left.data() + 4800, input.right.data() + 4800, out.data(),
                     out.data(), 4800);
        EXPECT_GT(port(instance, MeterValue::envelope, false), 0.3f);
        EXPECT_GT(port(instance, MeterValue::envelope, true), 0.1f);
        EXPECT_LT(port(instance, MeterValue::envelope, true),
                  port(instance, MeterValue::envelope, false))
            << "the right channel's tone is the quieter";
        const float cutoff = port(instance, MeterValue::cutoff, false);
        if (moveFrq > 0.5f) {
            EXPECT_GT(cutoff, silentCutoff * 1.2f);
        } else {
            EXPECT_LT(cutoff, silentCutoff * 0.8f);
        }
        EXPECT_EQ(port(instance, MeterValue::sampleRate, false), 48000.0f);
    }
}

// Left out (connected to null, as lv2:connectionOptional allows) the meter
// outputs change nothing the run writes: the same bits as with them, from
// the same start (activate brings the noise seeds back too).
TEST(MeterPorts, LeftOutTheOutputIsTheSameBits)
{
    Instance instance(44100.0);
    instance.set({0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f});
    const Stereo<float> input = testhost::musicLike(6000, 3);
    const Stereo<float> metered = instance.render(input, {333});
    instance.activate();
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        instance.meters[i] = -1.0f;
        lilv_instance_connect_port(instance.get(), instance.meterPort(i), nullptr);
    }
    const Stereo<float> bare = instance.render(input, {333});
    EXPECT_EQ(std::memcmp(metered.left.data(), bare.left.data(), input.frames() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(metered.right.data(), bare.right.data(), input.frames() * sizeof(float)), 0);
    EXPECT_EQ(instance.meters[0], -1.0f);
}

// The UI's side: the ports' latest values become points for the view, as
// many as the time since the last ones holds at the engine's rate, each of
// at most kMeterFrames frames, and none on a tick with no new value.
TEST(MeterFeed, TurnsTheLatestValuesIntoPointsOverTheTimeSince)
{
    MeterFeed feed;
    std::vector<MeterPoint> points;
    const auto tick = [&](double seconds) {
        points.clear();
        feed.tick(seconds, [&](const MeterPoint& p) { points.push_back(p); });
        std::uint64_t frames = 0;
        for (const MeterPoint& p : points) {
            EXPECT_GE(p.frames, 1u);
            EXPECT_LE(p.frames, static_cast<std::uint32_t>(kMeterFrames));
            frames += p.frames;
        }
        return frames;
    };
    const auto send = [&](float envelope, float rate) {
        for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
            const MeterValue v = kMeterPortTable[i].value;
            feed.portValue(i, v == MeterValue::sampleRate ? rate
                              : v == MeterValue::envelope ? envelope + (kMeterPortTable[i].right ? 0.5f : 0.0f)
                                                          : 0.25f);
        }
    };
    EXPECT_EQ(tick(10.0), 0u) << "points before any value";
    send(0.1f, 48000.0f);
    EXPECT_EQ(tick(10.0), static_cast<std::uint64_t>(kMeterFrames)) << "the first values";
    EXPECT_EQ(tick(10.05), 0u) << "a tick with no new value";
    send(0.2f, 48000.0f);
    EXPECT_EQ(tick(10.1), 4800u);  // since the last points, 0.1 s at 48 kHz
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().envelope[0], 0.2f);
    EXPECT_EQ(points.back().envelope[1], 0.7f);
    EXPECT_EQ(points.back().cutoff[1], 0.25f);
    EXPECT_EQ(points.back().sampleRate, 48000.0f);
    send(0.3f, 48000.0f);
    EXPECT_EQ(tick(40.0), 48000u) << "a long pause counts as the longest gap";
    send(0.3f, 0.0f);
    EXPECT_EQ(tick(40.1), static_cast<std::uint64_t>(kMeterFrames)) << "no rate: one point";
    feed.portValue(kNumMeterPorts, 1.0f);  // past the meter outputs: nothing
    EXPECT_EQ(tick(40.2), 0u);
}
