// Lumpet Key, the factory's second class: its record, its aux bus (the key)
// and what it renders with a key, without one and with the aux off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/vst3/vst3_host.h"

namespace {

using namespace vst3host;
using testhost::Stereo;

// Checks the keyed class from its factory record through its bus layout to its sound. The audio
// test renders one piece of music many times through a single instance and compares the results
// bit for bit, so restart() has to come before each new render or the previous one's history would
// leak in. renderKeyed() asks a callback for the key of each block, which lets a case drop or
// damage the key without changing the rest. Two renders serve as references: one with a key of
// zeros, one with a real key.
constexpr ParameterValues kMoving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};

// Lumpet Key over `input` in blocks of 400, the key handed over by `keyOf`
// (frame offset, channel pointers for the block) and `numInputs` buses.
template <class Sample, class KeyOf>
Stereo<Sample> renderKeyed(Plugin& plugin, const Stereo<Sample>& input, KeyOf&& keyOf,
                           std::int32_t numInputs = 2)
{
    // Each call processes a full 400 frames, so the input's length must be a multiple of 400; the
    // 4000 frames used below make ten blocks.
    Stereo<Sample> out(input.frames());
    for (std::size_t at = 0; at < input.frames(); at += 400) {
        Sample* in[2] = {const_cast<Sample*>(input.left.data()) + at,
                         const_cast<Sample*>(input.right.data()) + at};
        Sample* o[2] = {out.left.data() + at, out.right.data() + at};
        // The bus that keyOf returns may point into this array, so it has to live until
        // processKeyed is done.
        Sample* keyChannels[2] = {};
        const KeyBus<Sample> key = keyOf(at, keyChannels);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
        EXPECT_EQ(plugin.processKeyed(in, o, 400, key, numInputs), vst3::kResultOk);
    }
    return out;
}

// The instance again as constructed, noise states included.
void restart(Plugin& plugin)
{
    // Turning the component off and on clears its history but keeps its parameters and bus
    // activation, so one set() serves the renders that follow.
    plugin.component->setActive(0);
    plugin.component->setActive(1);
}

}  // namespace

TEST(Vst3Key, TheSecondClassIsLumpetKeyWithAnIdOfItsOwn)
{
    vst3::IPluginFactory* f = factory();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->countClasses(), 2);
    auto* f2 = static_cast<vst3::IPluginFactory2*>(f);
    vst3::PClassInfo2 info{};
    ASSERT_EQ(f2->getClassInfo2(1, &info), vst3::kResultOk);
    EXPECT_EQ(0, std::memcmp(info.cid, kLumpetKeyClassIdBytes, 16));
    EXPECT_NE(0, std::memcmp(info.cid, kLumpetClassIdBytes, 16));
    EXPECT_STREQ(info.name, "Lumpet Key");
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.subCategories, "Fx|Filter");
    EXPECT_STREQ(info.vendor, "hollowmere");
    vst3::PClassInfo plain{};
    ASSERT_EQ(f->getClassInfo(1, &plain), vst3::kResultOk);
    EXPECT_STREQ(plain.name, "Lumpet Key");
    // With two classes the valid indices are 0 and 1, so 2 is the first to be refused.
    EXPECT_EQ(f2->getClassInfo2(2, &info), vst3::kInvalidArgument);
}

TEST(Vst3Key, MainStereoInAuxStereoKeyMainStereoOut)
{
    Plugin plugin(vst3::kSample32, 44100.0, true);
    ASSERT_NE(plugin.component, nullptr);
    vst3::IComponent& c = *plugin.component;
    vst3::IAudioProcessor& p = *plugin.processor;
    EXPECT_EQ(c.getBusCount(vst3::kAudio, vst3::kInput), 2);
    EXPECT_EQ(c.getBusCount(vst3::kAudio, vst3::kOutput), 1);
    const struct {
        std::int32_t direction, index, busType;
        // The aux bus has no flags: it is not active by default, and a host has to switch it on.
        std::uint32_t flags;
    } buses[] = {{vst3::kInput, 0, vst3::kMainBus, vst3::kDefaultActive},
                 {vst3::kInput, 1, vst3::kAuxBus, 0},
                 {vst3::kOutput, 0, vst3::kMainBus, vst3::kDefaultActive}};
    for (const auto& b : buses) {
        vst3::BusInfo bus{};
        ASSERT_EQ(c.getBusInfo(vst3::kAudio, b.direction, b.index, bus), vst3::kResultOk);
        EXPECT_EQ(bus.direction, b.direction);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(bus.busType, b.busType);
        EXPECT_EQ(bus.flags, b.flags);
        vst3::SpeakerArrangement arrangement = 0;
        ASSERT_EQ(p.getBusArrangement(b.direction, b.index, arrangement), vst3::kResultOk);
        EXPECT_EQ(arrangement, vst3::kStereo);
    }
    vst3::BusInfo bus{};
    // Each index here is one past the last bus of its direction.
    EXPECT_NE(c.getBusInfo(vst3::kAudio, vst3::kOutput, 1, bus), vst3::kResultOk);
    EXPECT_NE(c.getBusInfo(vst3::kAudio, vst3::kInput, 2, bus), vst3::kResultOk);
    EXPECT_NE(c.activateBus(vst3::kAudio, vst3::kInput, 2, 1), vst3::kResultOk);

    using Arrangements = std::vector<vst3::SpeakerArrangement>;
    // The numbers are speaker bit masks: 3 is left and right, 1 a single speaker, 0 none. The key
    // may thus be stereo or empty, but its bus must be listed, and a third input is refused.
    const struct {
        Arrangements ins;
        bool taken;
    } cases[] = {{{3, 3}, true}, {{3, 0}, true}, {{3}, false}, {{3, 1}, false}, {{3, 3, 3}, false}};
    for (const auto& k : cases) {
        Arrangements ins = k.ins;
        vst3::SpeakerArrangement out = vst3::kStereo;
        EXPECT_EQ(p.setBusArrangements(ins.data(), static_cast<std::int32_t>(ins.size()), &out, 1),
                  k.taken ? vst3::kResultOk : vst3::kResultFalse)
            << ins.size() << " inputs";
    }
}

// Every way a host can leave the key out gives the render with a key of
// zeros; the input as the key gives plain Lumpet (64-bit, on input that
// never reaches the quiet guard, so the instances' seeds do not matter).
TEST(Vst3Key, NoKeyIsASilentKeyAndTheInputAsKeyIsPlainLumpet)
{
    const Stereo<double> music = widened(loud(testhost::musicLike(4000, 3)));
    const Stereo<double> key = testhost::keyBursts<double>(4000);
    Plugin plugin(vst3::kSample64, 44100.0, true);
    ASSERT_NE(plugin.processor, nullptr);
    plugin.set(kMoving);
    restart(plugin);
    const Stereo<double> zeroKey = plugin.render(music, 400);  // the aux holds zeros

    Stereo<double> keyCopy = key;
    auto keyed = [&](std::size_t at, double** channels) {
        channels[0] = keyCopy.left.data() + at;
        channels[1] = keyCopy.right.data() + at;
        return KeyBus<double>{channels, 2};
    };
    restart(plugin);
    const Stereo<double> withKey = renderKeyed(plugin, music, keyed);
    // Without this difference the comparisons below would pass even if the key were ignored.
    EXPECT_FALSE(sameBits(withKey, zeroKey));

    // Each row spoils one property of an otherwise good bus; the first still hands over the key
    // but counts only the main input.
    const struct {
        const char* what;
        std::int32_t numInputs, numChannels;
        bool nullChannel, nullArray;
    } absent[] = {{"one input bus", 1, 2, false, false},
                  {"no channels", 2, 0, false, false},
                  {"one channel", 2, 1, false, false},
                  {"a null channel", 2, 2, true, false},
                  {"no channel array", 2, 2, false, true}};
    for (const auto& a : absent) {
        restart(plugin);
        const Stereo<double> heard = renderKeyed(
            plugin, music,
            [&](std::size_t at, double** channels) {
                // keyed() fills both pointers first, so the null has to be written after it.
                KeyBus<double> bus = keyed(at, channels);
                channels[1] = a.nullChannel ? nullptr : channels[1];
                bus.channels = a.nullArray ? nullptr : channels;
                bus.numChannels = a.numChannels;
                return bus;
            },
            a.numInputs);
        EXPECT_TRUE(sameBits(heard, zeroKey)) << a.what;
    }

    // The aux switched off: its buffers are not the key, whatever they hold.
    ASSERT_EQ(plugin.component->activateBus(vst3::kAudio, vst3::kInput, 1, 0), vst3::kResultOk);
    restart(plugin);
    EXPECT_TRUE(sameBits(renderKeyed(plugin, music, keyed), zeroKey)) << "aux off";
    ASSERT_EQ(plugin.component->activateBus(vst3::kAudio, vst3::kInput, 1, 1), vst3::kResultOk);
    restart(plugin);
    // Matching the earlier keyed render shows that switching the bus off leaves nothing behind.
    EXPECT_TRUE(sameBits(renderKeyed(plugin, music, keyed), withKey)) << "aux on again";

    Plugin lumpet(vst3::kSample64);
    lumpet.set(kMoving);
    const Stereo<double> plain = lumpet.render(music, 400);
    restart(plugin);
    // Output overwrites input and key as the block proceeds, so a match also shows that no frame
    // is read after it has been written.
    Stereo<double> buffers = music;  // input, key and output one buffer
    for (std::size_t at = 0; at < music.frames(); at += 400) {
        double* io[2] = {buffers.left.data() + at, buffers.right.data() + at};
        ASSERT_EQ(plugin.processKeyed(io, io, 400, KeyBus<double>{io, 2}), vst3::kResultOk);
    }
    EXPECT_TRUE(sameBits(buffers, plain));
}
