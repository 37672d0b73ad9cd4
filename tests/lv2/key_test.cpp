// Lumpet Key through lilv: its envelope follows the key ports, an
// unconnected one a silent key, while the filter processes the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "lv2/ports.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/model_runs.h"

namespace {

using lv2host::Instance;
using testhost::Stereo;

// Both depths far from 0, so the envelope moves cutoff and damping.
constexpr ParameterValues kMoving{0.3f, 0.7f, 0.3f, 0.9f, 0.4f, 0.8f, 1.0f};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b, std::size_t from,
              std::size_t to)
{
    return std::memcmp(a.data() + from, b.data() + from, (to - from) * sizeof(float)) == 0;
}

double rms(const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double{v[i]} * v[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

Stereo<float> steadyTone(std::size_t frames)
{
    Stereo<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = s.right[i] =
            static_cast<float>(0.3 * std::sin(2.0 * M_PI * 2000.0 * static_cast<double>(i) / 44100.0));
    }
    return s;
}

}  // namespace

// The input as its own key is plain Lumpet, bit for bit with the model that
// holds plain Lumpet: from separate buffers holding the same samples, from
// the input's own buffers, and in place with input, key and output one array.
TEST(Key, TheInputAsKeyGivesLumpetsBits)
{
    Instance instance(44100.0, kLumpetKeyLv2);
    const std::uint64_t k = lv2host::seedNumber(instance);
    instance.set(kMoving);
    const Stereo<float> music = testhost::musicLike(9000, 2);
    const Stereo<float> copy = music;
    for (const std::vector<std::uint32_t>& lengths :
         std::vector<std::vector<std::uint32_t>>{{1}, {512}, {0, 333, 1, 4096, 0, 128}}) {
        SCOPED_TRACE(lengths.size() > 1 ? "runs of several lengths" : "runs of one length");
        const Stereo<float> expected = lv2host::modelRender(k, kMoving, 44100.0f, music, lengths);
        instance.activate();
        EXPECT_TRUE(lv2host::sameBits(instance.render(music, lengths, &copy), expected));
        instance.activate();
        EXPECT_TRUE(lv2host::sameBits(instance.render(music, lengths, &music), expected));

        instance.activate();
        Stereo<float> buffer = music;
        std::size_t at = 0;
        for (std::size_t n = 0; at < music.frames(); ++n) {
            const std::uint32_t frames = static_cast<std::uint32_t>(
                std::min<std::size_t>(lengths[n % lengths.size()], music.frames() - at));
            float* left = buffer.left.data() + at;
            float* right = buffer.right.data() + at;
            instance.connectKey(left, right);
            instance.run(left, right, left, right, frames);
            at += frames;
        }
        EXPECT_TRUE(lv2host::sameBits(buffer, expected)) << "in place";
    }
}

// A burst in one key channel over a steady tone, against the same instance
// keyed by zeros: that channel's output is the same before the burst, moves
// while it lasts and comes back once the envelope has fallen again; the
// other channel does not move at all.
TEST(Key, ABurstInOneKeyChannelMovesThatChannelWhereTheBurstIs)
{
    constexpr std::size_t kFrames = 44100, kFrom = 10000, kTo = 14000;
    const Stereo<float> tone = steadyTone(kFrames);
    const Stereo<float> zeros(kFrames);
    Instance instance(44100.0, kLumpetKeyLv2);
    instance.set(kMoving);
    const Stereo<float> unkeyed = instance.render(tone, {512}, &zeros);
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "key_r" : "key_l");
        Stereo<float> key(kFrames);
        std::vector<float>& burst = right ? key.right : key.left;
        for (std::size_t i = kFrom; i < kTo; ++i) {
            burst[i] = static_cast<float>(0.8 * std::sin(0.05 * static_cast<double>(i)));
        }
        instance.activate();
        const Stereo<float> keyed = instance.render(tone, {512}, &key);
        const std::vector<float>& moved = right ? keyed.right : keyed.left;
        const std::vector<float>& rest = right ? unkeyed.right : unkeyed.left;
        const std::vector<float>& still = right ? keyed.left : keyed.right;
        const std::vector<float>& stillRest = right ? unkeyed.left : unkeyed.right;

        EXPECT_TRUE(sameBits(moved, rest, 0, kFrom));
        EXPECT_TRUE(sameBits(still, stillRest, 0, kFrames));
        const double during = rms(moved, kFrom + 1000, kTo);
        const double restDuring = rms(rest, kFrom + 1000, kTo);
        EXPECT_GT(std::fabs(during / restDuring - 1.0), 0.5) << during << " vs " << restDuring;
        const double after = rms(moved, kFrames - 10000, kFrames);
        const double restAfter = rms(rest, kFrames - 10000, kFrames);
        EXPECT_NEAR(after / restAfter, 1.0, 0.01);
    }
}

// Key ports left unconnected, connected to null as LV2 leaves an optional
// port, or to zeros all give one silent key, not the input as key (which
// these settings tell apart); ports past the key are ignored.
TEST(Key, AnUnconnectedKeyIsASilentKey)
{
    Instance instance(44100.0, kLumpetKeyLv2);
    instance.set(kMoving);
    const Stereo<float> music = testhost::musicLike(8192, 5);
    float sentinel = 0.25f;
    for (std::uint32_t port : {kLumpetKeyLv2.numPorts, kLumpetKeyLv2.numPorts + 1, 1000u, 0xFFFFFFFFu}) {
        lilv_instance_connect_port(instance.get(), port, &sentinel);
    }
    const Stereo<float> unconnected = instance.render(music, {512});
    const std::uint64_t k = lv2host::seedNumber(instance);

    const Stereo<float> zeros(music.frames());
    instance.activate();
    EXPECT_TRUE(lv2host::sameBits(instance.render(music, {512}, &zeros), unconnected));
    instance.activate();
    instance.connectKey(nullptr, nullptr);
    EXPECT_TRUE(lv2host::sameBits(instance.render(music, {512}), unconnected));
    instance.activate();
    instance.connectKey(zeros.left.data(), nullptr);
    EXPECT_TRUE(lv2host::sameBits(instance.render(music, {512}), unconnected)) << "one of two";

    EXPECT_FALSE(lv2host::sameBits(unconnected, lv2host::modelRender(k, kMoving, 44100.0f, music, {512})));
    EXPECT_EQ(sentinel, 0.25f);
}
