// The engine's meter points: the values its filter ran with, where a view
// reads them, and no change to the sound.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "common/split_block.h"
#include "tests/support/reference_engine.h"

namespace {

struct Taken {
    std::vector<MeterPoint> points;
    static void take(void* context, const MeterPoint& point)
    {
        static_cast<Taken*>(context)->points.push_back(point);
    }
    MeterSink sink() { return MeterSink{&Taken::take, this}; }
};

// Bursts of a tone with silence between, so the envelope rises and falls.
std::vector<float> bursts(std::size_t frames, double phase)
{
    std::vector<float> x(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double gate = (i / 700) % 3 == 2 ? 0.0 : 0.9;
        x[i] = static_cast<float>(gate * std::sin(0.03 * static_cast<double>(i) + phase));
    }
    return x;
}

reference::Parameters referenceOf(const ParameterValues& v)
{
    reference::Parameters p;
    p.attack = v.attack;
    p.release = v.release;
    p.baseFrq = v.baseFrq;
    p.moveFrq = v.moveFrq;
    p.baseRes = v.baseRes;
    p.moveRes = v.moveRes;
    p.output = v.output;
    return p;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

// Per block: a point after every 64 frames and one at the last frame, their
// frames adding up to the block; each point's numbers are the reference's
// smoothed envelope, clamped cutoff and damping at that frame (as floats);
// the output is that of the same engine with no meter.
TEST(Meter, PointsAreTheFiltersOwnValuesAndLeaveTheOutputAlone)
{
    constexpr float kInfinite = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        ParameterValues values;
        float rate;
    } cases[] = {
        {"moving cutoff and resonance", {0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f}, 44100.0f},
        {"cutoff at its ceiling", {0.9f, 0.3f, 1.0f, 1.0f, 0.2f, 0.5f, 0.8f}, 96000.0f},
        {"damping at its floor", {0.2f, 0.8f, 0.3f, 0.9f, 1.0f, 0.1f, 0.5f}, 48000.0f},
        {"the library's floor (infinite rate)", {0.5f, 0.5f, 0.4f, 0.2f, 0.3f, 0.9f, 1.0f}, kInfinite},
    };
    const int blocks[] = {1, 63, 64, 65, 200, 128, 500, 3, 1024};
    int total = 0;
    for (int frames : blocks) {
        total += frames;
    }
    const std::vector<float> left = bursts(total, 0.0), right = bursts(total, 1.3);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineState metered = initialEngineState(2463534242u, 88675123u);
        EngineState plain = metered;
        reference::Engine model(2463534242u, 88675123u);
        model.parameters = referenceOf(c.values);
        model.sampleRate = c.rate;
        std::vector<reference::FrameValues> trace;
        model.trace = &trace;
        std::vector<float> modelLeft = left, modelRight = right;

        std::vector<float> outMetered(2 * total), outPlain(2 * total);
        int at = 0;
        for (int frames : blocks) {
            SCOPED_TRACE(frames);
            const float* in[2] = {left.data() + at, right.data() + at};
            float* withMeter[2] = {outMetered.data() + at, outMetered.data() + total + at};
            float* withNone[2] = {outPlain.data() + at, outPlain.data() + total + at};
            Taken taken;
            const MeterSink sink = taken.sink();
            processBlock(metered, c.values, c.rate, in, withMeter, frames, nullptr, &sink);
            processBlock(plain, c.values, c.rate, in, withNone, frames);
            model.processFloat(modelLeft.data() + at, modelRight.data() + at, frames);

            ASSERT_EQ(taken.points.size(), static_cast<std::size_t>((frames + 63) / 64));
            int end = 0;
            for (const MeterPoint& point : taken.points) {
                EXPECT_GE(point.frames, 1u);
                EXPECT_LE(point.frames, static_cast<std::uint32_t>(kMeterFrames));
                end += static_cast<int>(point.frames);
                EXPECT_TRUE(end % 64 == 0 || end == frames) << end;
                const reference::FrameValues& f = trace[at + end - 1];
                for (int ch = 0; ch < 2; ++ch) {
                    EXPECT_EQ(point.envelope[ch], static_cast<float>(f.envelope[ch])) << end;
                    EXPECT_EQ(point.cutoff[ch], static_cast<float>(f.cutoff[ch])) << end;
                    EXPECT_EQ(point.damping[ch], static_cast<float>(f.damping[ch])) << end;
                }
                EXPECT_EQ(point.sampleRate, c.rate);
            }
            EXPECT_EQ(end, frames);
            at += frames;
        }
        EXPECT_TRUE(sameBits(outMetered, outPlain));
        // The model's own output agrees too: the points come from the engine that made this sound.
        EXPECT_TRUE(sameBits(std::vector<float>(outPlain.begin(), outPlain.begin() + total), modelLeft));
    }
}

// The 64-bit path meters alike, and a block split at a host's change hands
// the points of each sub-block: one ends where the change falls.
TEST(Meter, SixtyFourBitPathAndSplitBlocks)
{
    const ParameterValues values{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};
    const std::vector<float> music = bursts(256, 0.4);
    const std::vector<double> x(music.begin(), music.end());
    std::vector<double> out(2 * 256), outPlain(2 * 256);
    EngineState metered = initialEngineState(7u, 11u), plain = metered;
    const double* in[2] = {x.data(), x.data()};
    double* withMeter[2] = {out.data(), out.data() + 256};
    double* withNone[2] = {outPlain.data(), outPlain.data() + 256};
    Taken taken;
    const MeterSink sink = taken.sink();

    ParameterValues shared = values, sharedPlain = values;
    const ParameterChange change{100, kBaseFrq, 0.2};
    auto once = [](const ParameterChange& c) {
        return [c, given = false](ParameterChange& next) mutable {
            next = c;
            return !std::exchange(given, true);
        };
    };
    const double* const* plainKey = nullptr;  // the input is the key
    processSplitBlock(metered, shared, 44100.0f, in, withMeter, 256u, once(change), plainKey, &sink);
    processSplitBlock(plain, sharedPlain, 44100.0f, in, withNone, 256u, once(change));

    EXPECT_EQ(std::memcmp(out.data(), outPlain.data(), out.size() * sizeof(double)), 0);
    std::vector<std::uint32_t> frames;
    for (const MeterPoint& point : taken.points) {
        frames.push_back(point.frames);
    }
    // 100 frames (64 + 36), then 156 (64 + 64 + 28).
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{64, 36, 64, 64, 28}));
}
