// What a careless host may do: malformed process calls, and the life-cycle
// calls out of their order. None crashes, none leaves the engine changed
// when it ran no audio, and reactivation and reset give the output again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/clap/clap_host.h"

namespace {

using claphost::Plugin;
using testhost::Stereo;

constexpr ParameterValues kMoving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};

// The first 2048 frames after a reset, on both paths in turn.
Stereo<double> afterReset(Plugin& plugin)
{
    plugin.record()->reset(plugin.record());
    return plugin.render(testhost::musicLike(2048, 4), 256, {}, [](std::size_t n) { return n % 2 == 0; });
}

}  // namespace

// Each malformed call answers ERROR, still applies its events, writes no
// output and leaves the engine as it was.
TEST(Process, MalformedCallsAreRefusedAfterTheirEvents)
{
    Plugin plugin;
    plugin.set(kMoving);
    float l[64] = {0.5f}, r[64] = {-0.5f}, outL[64], outR[64];
    double wl[64] = {0.5}, wr[64] = {-0.5};
    float* in32[2] = {l, r};
    float* out32[2] = {outL, outR};
    float* half32[2] = {outL, nullptr};
    double* in64[2] = {wl, wr};
    using Call = std::function<void(clap_audio_buffer& in, clap_audio_buffer& out, clap_process& call)>;
    const std::pair<const char*, Call> cases[] = {
        {"no input port", [](auto&, auto&, auto& call) { call.audio_inputs_count = 0; }},
        {"no output port", [](auto&, auto&, auto& call) { call.audio_outputs_count = 0; }},
        {"null inputs", [](auto&, auto&, auto& call) { call.audio_inputs = nullptr; }},
        {"null outputs", [](auto&, auto&, auto& call) { call.audio_outputs = nullptr; }},
        {"one input channel", [](auto& in, auto&, auto&) { in.channel_count = 1; }},
        {"no output channels", [](auto&, auto& out, auto&) { out.channel_count = 0; }},
        {"no buffers", [](auto& in, auto&, auto&) { in.data32 = nullptr; }},
        {"a null channel", [&](auto&, auto& out, auto&) { out.data32 = half32; }},
        {"64-bit in, 32-bit out", [&](auto& in, auto&, auto&) { in.data32 = nullptr; in.data64 = in64; }},
    };
    const Stereo<double> untouched = afterReset(plugin);
    for (const auto& [name, spoil] : cases) {
        plugin.record()->reset(plugin.record());
        std::memset(outL, 0x7f, sizeof outL);
        clap_audio_buffer in{in32, nullptr, 2, 0, 0}, out{out32, nullptr, 2, 0, 0};
        claphost::EventList events;
        events.addParameter(5, kBaseFrq, 0.125);
        clap_process call{-1, 64, nullptr, &in, &out, 1, 1, events.list(), nullptr};
        spoil(in, out, call);
        EXPECT_EQ(CLAP_PROCESS_ERROR, plugin.process(call)) << name;
        EXPECT_EQ(0.125, plugin.value(kBaseFrq)) << name;
        EXPECT_EQ(0x7f7f7f7fu, [&] { std::uint32_t bits; std::memcpy(&bits, outL, 4); return bits; }())
            << name << ": output written";
        plugin.set(kMoving);
        EXPECT_TRUE(claphost::sameBits(untouched, afterReset(plugin))) << name;
    }
    EXPECT_EQ(CLAP_PROCESS_ERROR, plugin.record()->process(plugin.record(), nullptr));
    // Null event lists hold no events; a call with no output list is fine.
    plugin.record()->reset(plugin.record());
    clap_audio_buffer in{in32, nullptr, 2, 0, 0}, out{out32, nullptr, 2, 0, 0};
    const clap_process bare{-1, 64, nullptr, &in, &out, 1, 1, nullptr, nullptr};
    EXPECT_EQ(CLAP_PROCESS_CONTINUE, plugin.process(bare));
    plugin.params().flush(plugin.record(), nullptr, nullptr);
}

// Calls out of order do no harm: process before activate is refused (its
// events applied), a second activate is refused, stop without start, reset
// and flush while inactive, deactivate twice, destroy while active.
TEST(Lifecycle, CallsOutOfOrderDoNoHarm)
{
    float l[32] = {}, r[32] = {};
    float* channels[2] = {l, r};
    {
        Plugin plugin(false);
        const clap_plugin* p = plugin.record();
        EXPECT_TRUE(p->init(p));
        EXPECT_FALSE(p->start_processing(p));
        p->stop_processing(p);
        p->reset(p);
        p->deactivate(p);
        claphost::EventList events;
        events.addParameter(0, kOutput, 0.5);
        EXPECT_EQ(CLAP_PROCESS_ERROR, plugin.process(channels, channels, 32, events));
        EXPECT_EQ(0.5, plugin.value(kOutput));
        plugin.set(kMoving);  // flush while inactive
        EXPECT_EQ(double{kMoving.attack}, plugin.value(kAttack));
        EXPECT_TRUE(p->activate(p, 48000.0, 1, 4096));
        EXPECT_FALSE(p->activate(p, 44100.0, 1, 4096));
        EXPECT_EQ(CLAP_PROCESS_CONTINUE, plugin.process(channels, channels, 32));  // no start_processing
        p->deactivate(p);
        p->deactivate(p);
    }
    for (const double rate : {0.0, -1.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
        Plugin plugin(true, rate);
        EXPECT_EQ(CLAP_PROCESS_CONTINUE, plugin.process(channels, channels, 32)) << rate;
    }
    const clap_plugin_factory& factory = claphost::factory();
    const clap_plugin* p = factory.create_plugin(&factory, claphost::host(), "com.hollowmere.lumpet");
    ASSERT_NE(nullptr, p);
    p->destroy(p);  // never initialised
    p = factory.create_plugin(&factory, claphost::host(), "com.hollowmere.lumpet");
    ASSERT_TRUE(p->init(p) && p->activate(p, 44100.0, 32, 32) && p->start_processing(p));
    p->destroy(p);  // still active and processing
}

// After deactivate and activate, and after reset, the same input gives the
// same output again (noise states included); a new rate in between leaves
// no trace once the old one is back. The parameters stay throughout.
TEST(Lifecycle, ReactivationAndResetGiveTheSameOutputAgain)
{
    Plugin plugin;
    plugin.set(kMoving);
    const Stereo<float> music = testhost::musicLike(4096, 6);
    auto both = [](std::size_t n) { return n % 2 == 1; };
    const Stereo<double> first = plugin.render(music, 512, {}, both);
    plugin.deactivate();
    ASSERT_TRUE(plugin.activate(44100.0));
    EXPECT_TRUE(claphost::sameBits(first, plugin.render(music, 512, {}, both)));
    plugin.record()->reset(plugin.record());
    EXPECT_TRUE(claphost::sameBits(first, plugin.render(music, 512, {}, both)));
    plugin.deactivate();
    ASSERT_TRUE(plugin.activate(22050.0));
    EXPECT_FALSE(claphost::sameBits(first, plugin.render(music, 512, {}, both)));
    plugin.deactivate();
    ASSERT_TRUE(plugin.activate(44100.0));
    EXPECT_TRUE(claphost::sameBits(first, plugin.render(music, 512, {}, both)));
    EXPECT_EQ(double{kMoving.baseFrq}, plugin.value(kBaseFrq));
}
