// One thread sets parameters and restores chunks as fast as it can while
// another processes blocks, round after round for a bounded time. Every
// output must be finite, and once the writer is done every block must run on
// its last values. The last values of a round end either with Output at 0 or
// at 1, so a block that runs on stale values shows: at 0 the 64-bit path
// gives exact zeros and the 32-bit path its dither alone, at 1 neither does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/robust/robust_support.h"

using robust::Block;
using testhost::Effect;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDitherAlone = 5.46e-8;  // the largest dither around an exact zero

std::vector<unsigned char> chunkOf(const float (&values)[7])
{
    std::vector<unsigned char> bytes(28);
    std::memcpy(bytes.data(), values, sizeof values);  // little-endian, as the chunk is
    return bytes;
}

// Writes random values in 0..1 until told to stop, then the round's last values.
void writer(Effect& effect, std::uint32_t seed, const std::atomic<bool>& stop,
            std::atomic<long>& changes, const float (&last)[7], bool lastByChunk)
{
    while (!stop.load()) {
        float values[7];
        for (float& v : values) {
            v = robust::unitValue(seed);
        }
        if (seed % 3 == 0) {
            effect.setChunk(chunkOf(values));
        } else {
            effect.setParameter(static_cast<VstInt32>(seed % 7), values[0]);
        }
        changes.fetch_add(1);
    }
    if (lastByChunk) {
        effect.setChunk(chunkOf(last));
    } else {
        robust::setAll(effect, last);
    }
}

template <typename Sample>
void stress(double seconds)
{
    Effect effect;
    Block<Sample> block(256);
    std::uint32_t seed = 77;
    int rounds = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end || rounds < 8) {
        float last[7];
        for (float& v : last) {
            v = robust::unitValue(seed);
        }
        const bool silentEnd = rounds % 2 == 0;
        last[robust::kOutputIndex] = silentEnd ? 0.0f : 1.0f;

        std::atomic<bool> stop{false};
        std::atomic<long> changes{0};
        std::thread other(writer, std::ref(effect), seed, std::cref(stop), std::ref(changes),
                          std::cref(last), rounds % 4 < 2);
        const auto raceEnd = Clock::now() + std::chrono::milliseconds(5);
        while (Clock::now() < raceEnd || changes.load() < 100) {
            robust::fillNoise(block.inL, seed, 0.5);
            robust::fillNoise(block.inR, seed, 0.5);
            block.run(effect, 256);
            ASSERT_TRUE(block.allFinite(256)) << "round " << rounds;
        }
        stop.store(true);
        other.join();

        for (VstInt32 i = 0; i < 7; ++i) {
            ASSERT_EQ(effect.getParameter(i), last[i]);
        }
        // The first block after the change ramps towards the last values;
        // from the second on they hold throughout.
        for (int b = 0; b < 4; ++b) {
            robust::fillNoise(block.inL, seed, 0.5);
            robust::fillNoise(block.inR, seed, 0.5);
            block.run(effect, 256);
            ASSERT_TRUE(block.allFinite(256));
            if (b == 0) {
                continue;
            }
            double loudest = 0.0;
            for (int i = 0; i < 256; ++i) {
                loudest = std::fmax(loudest, std::fabs(static_cast<double>(block.outL[i])));
                loudest = std::fmax(loudest, std::fabs(static_cast<double>(block.outR[i])));
            }
            const double silentLimit = sizeof(Sample) == sizeof(float) ? kDitherAlone : 0.0;
            if (silentEnd) {
                ASSERT_LE(loudest, silentLimit) << "round " << rounds << ": not the last Output";
            } else {
                ASSERT_GT(loudest, 1e-4) << "round " << rounds << ": not the last Output";
            }
        }
        ++rounds;
    }
}

}  // namespace

TEST(Stress, ChangesFromAnotherThreadWhileProcessingOnTheNarrowPath)
{
    stress<float>(1.0);
}

TEST(Stress, ChangesFromAnotherThreadWhileProcessingOnTheWidePath)
{
    stress<double>(1.0);
}
