// Lumpet Key, the file's second plug-in: its ports, and what it renders
// with a key, without one and with a key the host cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#include "tests/clap/clap_host.h"

namespace {

using claphost::Plugin;
using testhost::Stereo;

constexpr ParameterValues kMoving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};

template <class Sample>
Stereo<Sample> as(const Stereo<float>& input)
{
    Stereo<Sample> out(input.frames());
    std::copy(input.left.begin(), input.left.end(), out.left.begin());
    std::copy(input.right.begin(), input.right.end(), out.right.begin());
    return out;
}

// A key port holding `channels` on the path of `Sample`.
template <class Sample>
clap_audio_buffer keyPort(Sample** channels, std::uint32_t count = 2)
{
    clap_audio_buffer port{};
    port.channel_count = count;
    if constexpr (sizeof(Sample) == sizeof(double)) {
        port.data64 = channels;
    } else {
        port.data32 = channels;
    }
    return port;
}

// The plug-in over `input` in blocks of 400 from a reset, the key port of
// each block made by `portOf(frame offset, channel array)`: a port, or no
// second port at all.
template <class Sample, class PortOf>
Stereo<Sample> renderKeyed(Plugin& plugin, const Stereo<Sample>& input, PortOf&& portOf)
{
    plugin.record()->reset(plugin.record());
    Stereo<Sample> out(input.frames());
    for (std::size_t at = 0; at < input.frames(); at += 400) {
        Sample* in[2] = {const_cast<Sample*>(input.left.data()) + at,
                         const_cast<Sample*>(input.right.data()) + at};
        Sample* o[2] = {out.left.data() + at, out.right.data() + at};
        Sample* channels[2] = {};
        const std::optional<clap_audio_buffer> port = portOf(at, channels);
        EXPECT_EQ(CLAP_PROCESS_CONTINUE,
                  plugin.processKeyed(in, o, 400, port ? &*port : nullptr));
    }
    return out;
}

template <class Sample>
bool sameBits(const Stereo<Sample>& a, const Stereo<Sample>& b)
{
    return std::memcmp(a.left.data(), b.left.data(), a.frames() * sizeof(Sample)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.frames() * sizeof(Sample)) == 0;
}

}  // namespace

TEST(Key, PortsAreMainInKeyInMainOut)
{
    Plugin plugin(false, 44100.0, claphost::kLumpetKeyId);
    const clap_plugin_audio_ports& ports = plugin.ports();
    ASSERT_EQ(2u, ports.count(plugin.record(), true));
    ASSERT_EQ(1u, ports.count(plugin.record(), false));
    const struct {
        bool isInput;
        std::uint32_t index, id, flags, inPlacePair;
        const char* name;
    } expected[] = {
        {true, 0, 0, CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0, "Input"},
        {true, 1, 1, CLAP_AUDIO_PORT_SUPPORTS_64BITS, CLAP_INVALID_ID, "Key"},
        {false, 0, 0, CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0, "Output"},
    };
    for (const auto& e : expected) {
        clap_audio_port_info info;
        std::memset(&info, 0x5a, sizeof info);
        ASSERT_TRUE(ports.get(plugin.record(), e.index, e.isInput, &info)) << e.name;
        EXPECT_EQ(e.id, info.id) << e.name;
        EXPECT_STREQ(e.name, info.name);
        EXPECT_EQ(e.flags, info.flags) << e.name;
        EXPECT_EQ(2u, info.channel_count) << e.name;
        EXPECT_STREQ("stereo", info.port_type) << e.name;
        EXPECT_EQ(e.inPlacePair, info.in_place_pair) << e.name;
    }
    clap_audio_port_info info;
    EXPECT_FALSE(ports.get(plugin.record(), 2, true, &info));
    EXPECT_FALSE(ports.get(plugin.record(), 1, false, &info));
    EXPECT_FALSE(ports.get(plugin.record(), 1, true, nullptr));
}

// Every way a host can leave the key out gives the render with a key of
// zeros, on both paths; a key moves the output; the input as the key, also
// in one buffer with the output, gives plain Lumpet (64-bit, on input that
// never reaches the quiet guard, so the instances' seeds do not matter).
template <class Sample>
class KeyRender : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(KeyRender, SampleTypes);

TYPED_TEST(KeyRender, NoKeyIsASilentKeyAndAKeyMovesTheFilter)
{
    using Sample = TypeParam;
    const Stereo<Sample> music = as<Sample>(claphost::loud(4000, 3));
    Stereo<Sample> key = testhost::keyBursts<Sample>(4000);
    Stereo<Sample> zeros(4000);
    Plugin plugin(true, 44100.0, claphost::kLumpetKeyId);
    plugin.set(kMoving);

    auto from = [](Stereo<Sample>& signal) {
        return [&signal](std::size_t at, Sample** channels) {
            channels[0] = signal.left.data() + at;
            channels[1] = signal.right.data() + at;
            return std::optional<clap_audio_buffer>(keyPort(channels));
        };
    };
    const Stereo<Sample> zeroKey = renderKeyed(plugin, music, from(zeros));
    const Stereo<Sample> withKey = renderKeyed(plugin, music, from(key));
    EXPECT_FALSE(sameBits(withKey, zeroKey));
    EXPECT_TRUE(sameBits(renderKeyed(plugin, music, from(key)), withKey)) << "again from a reset";

    // The other path's buffers hold the key too, but not on this block's path.
    using Other = std::conditional_t<sizeof(Sample) == sizeof(double), float, double>;
    Stereo<Other> otherKey = testhost::keyBursts<Other>(4000);
    const struct {
        const char* what;
        bool onePort;
        std::uint32_t count;
        bool nullChannel, nullArray, otherPath;
    } absent[] = {{"one input port", true, 2, false, false, false},
                  {"no channels", false, 0, false, false, false},
                  {"one channel", false, 1, false, false, false},
                  {"a null channel", false, 2, true, false, false},
                  {"no channel array", false, 2, false, true, false},
                  {"the other path's buffers", false, 2, false, false, true}};
    for (const auto& a : absent) {
        Other* otherChannels[2] = {};
        const Stereo<Sample> heard =
            renderKeyed(plugin, music, [&](std::size_t at, Sample** channels) {
                std::optional<clap_audio_buffer> port = from(key)(at, channels);
                channels[1] = a.nullChannel ? nullptr : channels[1];
                port->channel_count = a.count;
                if (a.nullArray) {
                    port->data32 = nullptr;
                    port->data64 = nullptr;
                }
                if (a.otherPath) {
                    otherChannels[0] = otherKey.left.data() + at;
                    otherChannels[1] = otherKey.right.data() + at;
                    port = keyPort(otherChannels);
                }
                return a.onePort ? std::nullopt : port;
            });
        EXPECT_TRUE(sameBits(heard, zeroKey)) << a.what;
    }
    // Plain Lumpet without a key port keeps its one input.
    Plugin lumpet;
    ASSERT_EQ(1u, lumpet.ports().count(lumpet.record(), true));
}

TEST(Key, TheInputAsKeyIsPlainLumpet)
{
    const Stereo<double> music = as<double>(claphost::loud(4000, 5));
    Plugin plugin(true, 44100.0, claphost::kLumpetKeyId);
    Plugin lumpet;
    plugin.set(kMoving);
    lumpet.set(kMoving);
    const Stereo<double> plain = lumpet.render(claphost::loud(4000, 5), 400, {}, claphost::allWide);

    Stereo<double> copy = music;
    const Stereo<double> separate = renderKeyed(plugin, music, [&](std::size_t at, double** channels) {
        channels[0] = copy.left.data() + at;
        channels[1] = copy.right.data() + at;
        return std::optional<clap_audio_buffer>(keyPort(channels));
    });
    EXPECT_TRUE(sameBits(separate, plain));

    plugin.record()->reset(plugin.record());
    Stereo<double> buffers = music;  // input, key and output one buffer
    for (std::size_t at = 0; at < music.frames(); at += 400) {
        double* io[2] = {buffers.left.data() + at, buffers.right.data() + at};
        const clap_audio_buffer port = keyPort(io);
        ASSERT_EQ(CLAP_PROCESS_CONTINUE, plugin.processKeyed(io, io, 400, &port));
    }
    EXPECT_TRUE(sameBits(buffers, plain));
}
