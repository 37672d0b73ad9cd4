// The VST3 edition's audio against the VST2 edition's and the independent
// model's: both sample sizes, every block size, and blocks split at the
// points of the host's queues. The editions differ in their noise seeds
// alone (the VST2 edition draws rand(), this one the library's sequence),
// which reach the output through the dither and, below the quiet threshold,
// through the filter's tiny substitutes: the 64-bit path is compared on
// input that never falls below it, the 32-bit path with the model given
// this instance's seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/seeds.h"
#include "tests/support/reference_engine.h"
#include "tests/vst3/vst3_host.h"

namespace {

using namespace vst3host;
using testhost::Stereo;

constexpr ParameterValues kMoving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Point {
    std::int32_t offset;
    vst3::ParamID id;
    double value;
};
using BlockPoints = std::vector<std::vector<Point>>;  // the points of each host block

// What a point does to a stored value: clamped to 0..1, a NaN leaves it.
float pointValue(float previous, double value)
{
    return std::isnan(value) ? previous : static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// A host block cut as the VST2 edition would be: run(start, length) for
// each piece between the points' offsets (clamped into the block, in offset
// order, the queues' order between equal ones), apply(id, value) at each.
template <class Run, class Apply>
void cutAtPoints(std::vector<Point> points, std::int32_t frames, Run&& run, Apply&& apply)
{
    for (Point& p : points) {
        p.offset = std::clamp(p.offset, 0, frames);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.offset < b.offset; });
    std::int32_t done = 0;
    for (const Point& p : points) {
        if (p.offset > done) {
            run(done, p.offset - done);
            done = p.offset;
        }
        if (p.id < static_cast<vst3::ParamID>(kNumParameters)) {
            apply(p.id, p.value);
        }
    }
    if (frames > done) {
        run(done, frames - done);
    }
}

std::vector<ParameterChanges> asChanges(const BlockPoints& points)
{
    std::vector<ParameterChanges> changes(points.size());
    for (std::size_t n = 0; n < points.size(); ++n) {
        for (const Point& p : points[n]) {
            changes[n].add(p.id, p.offset, p.value);
        }
    }
    return changes;
}

// The VST2 edition over the same input, cut at the same points.
template <class Sample>
Stereo<Sample> vst2Render(const ParameterValues& start, const Stereo<Sample>& input, std::size_t block,
                          const BlockPoints& points = {})
{
    testhost::Effect vst2;
    ParameterValues values = start;
    for (const ::ParameterInfo& info : kParameterTable) {
        vst2.setParameter(info.index, values.*info.field);
    }
    Stereo<Sample> output = input;
    for (std::size_t at = 0, n = 0; at < input.frames(); at += block, ++n) {
        const auto frames = static_cast<std::int32_t>(std::min(block, input.frames() - at));
        cutAtPoints(
            n < points.size() ? points[n] : std::vector<Point>{}, frames,
            [&](std::int32_t from, std::int32_t length) {
                Sample* io[2] = {output.left.data() + at + from, output.right.data() + at + from};
                if constexpr (sizeof(Sample) == 4) {
                    vst2.processReplacing(io, io, length);
                } else {
                    vst2.processDoubleReplacing(io, io, length);
                }
            },
            [&](vst3::ParamID id, double value) {
                float& field = values.*kParameterTable[id].field;
                field = pointValue(field, value);
                vst2.setParameter(static_cast<VstInt32>(id), field);
            });
    }
    return output;
}

float* modelField(reference::Parameters& p, vst3::ParamID id)
{
    float* const fields[] = {&p.attack, &p.release, &p.baseFrq, &p.moveFrq, &p.baseRes, &p.moveRes, &p.output};
    return fields[id];
}

// The model with seed numbers k and k + 1 of the sequence, cut the same way.
Stereo<float> modelRender(std::uint64_t k, const ParameterValues& start, const Stereo<float>& input,
                          std::size_t block, const BlockPoints& points = {})
{
    reference::Engine model(seedAt(k), seedAt(k + 1));
    model.parameters = {start.attack,  start.release, start.baseFrq, start.moveFrq,
                        start.baseRes, start.moveRes, start.output};
    Stereo<float> output = input;
    for (std::size_t at = 0, n = 0; at < input.frames(); at += block, ++n) {
        const auto frames = static_cast<std::int32_t>(std::min(block, input.frames() - at));
        cutAtPoints(
            n < points.size() ? points[n] : std::vector<Point>{}, frames,
            [&](std::int32_t from, std::int32_t length) {
                model.processFloat(output.left.data() + at + from, output.right.data() + at + from, length);
            },
            [&](vst3::ParamID id, double value) {
                float* field = modelField(model.parameters, id);
                *field = pointValue(*field, value);
            });
    }
    return output;
}

// The sequence number of a fresh instance's left seed: the one with which the
// model gives its first output. The instance is activated again afterwards.
std::uint64_t seedNumber(Plugin& plugin)
{
    const Stereo<float> probe = testhost::musicLike(64, 9);
    const Stereo<float> output = plugin.render(probe, 64);
    plugin.component->setActive(0);
    plugin.component->setActive(1);
    for (std::uint64_t k = 0; k < 20000; ++k) {
        if (sameBits(modelRender(k, defaultParameterValues(), probe, 64), output)) {
            return k;
        }
    }
    ADD_FAILURE() << "the instance's seeds are none of the first 20000 of the sequence";
    return 0;
}

// Several queues with several points each, some out of order, outside the
// block, NaN and huge, of an unknown id, and at equal offsets.
BlockPoints awkwardPoints(std::size_t blocks, std::int32_t block)
{
    BlockPoints points(blocks);
    for (std::size_t n = 0; n < blocks; ++n) {
        const auto at = [&](int part) { return static_cast<std::int32_t>(part * block / 8); };
        const double v = static_cast<double>((n * 37) % 101) / 100.0;
        points[n] = {{at(1), kBaseFrq, v},          {at(5), kBaseFrq, 1.0 - v},
                     {at(3), kBaseFrq, 0.5},        {at(2), kMoveRes, v * 0.9},
                     {at(2), kMoveRes, 0.3},        {at(6), kOutput, 1e300},
                     {-40, kAttack, v},             {block + 3, kRelease, 1.0 - v / 2},
                     {at(4), kBaseRes, kNaN},       {at(4), 7, 0.25},
                     {at(7), kMoveFrq, -2.0},       {at(7), kMoveFrq, 0.2 + v / 2}};
    }
    return points;
}

}  // namespace

// The 64-bit path is the VST2 edition's bit for bit; the 32-bit path the
// model's with this instance's seeds, and within the dither of the VST2
// edition's: each dither lies within 0.914 float units, so two within 2.
TEST(Vst3Audio, BothSampleSizesAgreeWithTheVst2EditionAtEveryBlockSize)
{
    const Stereo<float> music = testhost::musicLike(9000, 11);
    const Stereo<double> wide = widened(loud(music));
    double worst32 = 0.0;
    for (std::size_t block : {1, 77, 512, 4096}) {
        Plugin plugin64(vst3::kSample64);
        plugin64.set(kMoving);
        EXPECT_TRUE(sameBits(plugin64.render(wide, block), vst2Render(kMoving, wide, block)))
            << "64-bit, block " << block;

        Plugin plugin32;
        const std::uint64_t k = seedNumber(plugin32);
        plugin32.set(kMoving);
        const Stereo<float> out = plugin32.render(music, block);
        EXPECT_TRUE(sameBits(out, modelRender(k, kMoving, music, block))) << "32-bit, block " << block;
        const double apart = floatUnitsApart(out, vst2Render(kMoving, music, block));
        EXPECT_LE(apart, 2.0) << "block " << block;
        worst32 = std::max(worst32, apart);
    }
    std::printf("32-bit path: largest difference from the VST2 edition %.3f float units\n", worst32);
}

TEST(Vst3Audio, InPlaceGivesWhatSeparateBuffersGive)
{
    const Stereo<double> music = widened(testhost::musicLike(3000, 6));
    Plugin apart(vst3::kSample64), inPlace(vst3::kSample64);
    apart.set(kMoving);
    inPlace.set(kMoving);
    const Stereo<double> expected = apart.render(music, 500);
    Stereo<double> buffers = music;
    for (std::size_t at = 0; at < music.frames(); at += 500) {
        double* io[2] = {buffers.left.data() + at, buffers.right.data() + at};
        ASSERT_EQ(inPlace.process(io, io, 500), vst3::kResultOk);
    }
    EXPECT_TRUE(sameBits(buffers, expected));
}

// A point at offset k is a VST2 block boundary at k with the value set before
// the second block, on both paths.
TEST(Vst3Audio, QueuePointsSplitTheBlockAsVst2BlocksWould)
{
    const Stereo<float> music = testhost::musicLike(12000, 3);
    const Stereo<double> wide = widened(loud(music));
    for (std::int32_t block : {64, 511, 4096}) {
        const std::size_t blocks = (music.frames() + block - 1) / block;
        const BlockPoints points = awkwardPoints(blocks, block);

        Plugin plugin64(vst3::kSample64);
        std::vector<ParameterChanges> changes = asChanges(points);
        EXPECT_TRUE(sameBits(plugin64.render(wide, block, &changes),
                             vst2Render(defaultParameterValues(), wide, block, points)))
            << "64-bit, block " << block;

        Plugin plugin32;
        const std::uint64_t k = seedNumber(plugin32);
        changes = asChanges(points);
        EXPECT_TRUE(sameBits(plugin32.render(music, block, &changes),
                             modelRender(k, defaultParameterValues(), music, block, points)))
            << "32-bit, block " << block;
    }
}

// Past the points a block keeps in order (ParameterPoints::kCapacity, 4096),
// the rest apply after the block's last frame in the queues' order: each
// parameter still ends on its queue's last point.
TEST(Vst3Audio, PointsPastTheCapacityApplyAtTheBlocksEnd)
{
    const Stereo<double> music = widened(loud(testhost::musicLike(2 * 4096, 5)));
    BlockPoints points(1);
    BlockPoints expected(1);
    for (vst3::ParamID id : {vst3::ParamID{kBaseFrq}, vst3::ParamID{kMoveFrq}}) {
        for (std::int32_t i = 0; i < 3000; ++i) {
            const double value = id == kMoveFrq && i == 2999 ? 0.3 : (i % 100) / 100.0;
            points[0].push_back({i, id, value});
            const bool kept = expected[0].size() < 4096;
            expected[0].push_back({kept ? i : 4096, id, value});
        }
    }
    Plugin plugin(vst3::kSample64);
    std::vector<ParameterChanges> changes = asChanges(points);
    EXPECT_TRUE(sameBits(plugin.render(music, 4096, &changes),
                         vst2Render(defaultParameterValues(), music, 4096, expected)));
    MemoryStream state;
    ASSERT_EQ(plugin.component->getState(&state), vst3::kResultOk);
    ParameterValues last = defaultParameterValues();
    last.baseFrq = 0.99f;
    last.moveFrq = 0.3f;
    testhost::Effect vst2;
    ASSERT_EQ(vst2.setChunk(state.bytes), 0);
    EXPECT_EQ(vst2.getParameter(kBaseFrq), last.baseFrq);
    EXPECT_EQ(vst2.getParameter(kMoveFrq), last.moveFrq);
}

// A call of 0 frames applies its points and writes nothing; a call whose
// buffers are missing or not stereo does the same and says so.
TEST(Vst3Audio, CallsWithoutFramesOrBuffersOnlyApplyTheirPoints)
{
    const Stereo<double> music = widened(loud(testhost::musicLike(2048, 4)));
    Plugin plugin(vst3::kSample64);
    std::vector<double> left(64, 12345.0), right(64, -12345.0);
    double* in[2] = {const_cast<double*>(music.left.data()), const_cast<double*>(music.right.data())};
    double* out[2] = {left.data(), right.data()};

    ParameterChanges first, second, third;
    first.add(kBaseFrq, 0, 0.3);
    second.add(kMoveFrq, 17, 0.9);
    third.add(kBaseRes, 1000, 0.6);
    EXPECT_EQ(plugin.process(in, out, 0, &first), vst3::kResultOk);
    EXPECT_EQ(plugin.process<double>(nullptr, nullptr, 64, &second), vst3::kInvalidArgument);
    vst3::AudioBusBuffers mono{};
    mono.numChannels = 1;
    mono.channelBuffers64 = in;
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample64;
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = data.outputs = &mono;
    data.inputParameterChanges = &third;
    EXPECT_EQ(plugin.processor->process(data), vst3::kInvalidArgument);
    data.symbolicSampleSize = 7;
    data.numSamples = -5;
    EXPECT_EQ(plugin.processor->process(data), vst3::kResultOk);  // a negative count is no frames
    EXPECT_EQ(left, std::vector<double>(64, 12345.0));
    EXPECT_EQ(right, std::vector<double>(64, -12345.0));

    ParameterValues set = defaultParameterValues();
    set.baseFrq = 0.3f;
    set.moveFrq = 0.9f;
    set.baseRes = 0.6f;
    EXPECT_TRUE(sameBits(plugin.render(music, 512), vst2Render(set, music, 512)));
}

// setActive(true) after setActive(false) gives the first output again,
// noise states included; the parameters stay.
TEST(Vst3Audio, ActivationForgetsTheHistory)
{
    const Stereo<float> music = testhost::musicLike(2048, 7);
    Plugin plugin;
    plugin.set(kMoving);
    const Stereo<float> first = plugin.render(music, 300);
    Stereo<float> odd(4000);
    odd.left[17] = std::numeric_limits<float>::quiet_NaN();
    plugin.render(odd, 1000);
    plugin.component->setActive(0);
    plugin.component->setActive(1);
    EXPECT_TRUE(sameBits(plugin.render(music, 300), first));
}

// Two instances of one module dither differently: each has seeds of its own.
TEST(Vst3Audio, InstancesDrawSeedsOfTheirOwn)
{
    Plugin a, b;
    EXPECT_NE(seedNumber(a), seedNumber(b));
}

// Values set through the controller alone reach the audio only through the
// queues a host sends with them: until then the block runs on as before.
TEST(Vst3Audio, ControllerValuesReachTheAudioOnlyThroughTheQueues)
{
    const Stereo<double> music = widened(loud(testhost::musicLike(4096, 8)));
    Plugin plugin(vst3::kSample64);
    for (const ::ParameterInfo& info : kParameterTable) {
        plugin.controller->setParamNormalized(static_cast<vst3::ParamID>(info.index), kMoving.*info.field);
    }
    EXPECT_TRUE(sameBits(plugin.render(music, 512), vst2Render(defaultParameterValues(), music, 512)));
}

// A block's silence flags name exactly the output channels it left all
// zeros, whatever the host had put in them before the call.
TEST(Vst3Audio, SilenceFlagsNameExactlyTheChannelsOfZeros)
{
    struct Case {
        const char* what;
        std::int32_t sampleSize;
        float output;        // the Output parameter
        bool loudInput;
        std::uint64_t before;  // what the host left in the flags
    };
    const Case cases[] = {
        {"64-bit, Output 0 (silent once the gain has ramped down)", vst3::kSample64, 0.0f, true, 0},
        {"64-bit, Output 0, silent input", vst3::kSample64, 0.0f, false, 0},
        {"64-bit, music", vst3::kSample64, 1.0f, true, 3},
        {"32-bit, Output 0 (the dither stays)", vst3::kSample32, 0.0f, true, 3},
        {"32-bit, music", vst3::kSample32, 1.0f, true, 3},
    };
    int silentBlocks = 0, soundingBlocks = 0;
    for (const Case& c : cases) {
        Plugin plugin(c.sampleSize);
        ParameterValues values = defaultParameterValues();
        values.output = c.output;
        plugin.set(values);
        const Stereo<double> input = c.loudInput ? widened(loud(testhost::musicLike(4 * 256, 2)))
                                                 : Stereo<double>(4 * 256);
        Stereo<double> wide(256);
        Stereo<float> narrow(256);
        for (std::size_t at = 0; at < input.frames(); at += 256) {
            std::vector<float> in32[2] = {{input.left.begin() + at, input.left.begin() + at + 256},
                                          {input.right.begin() + at, input.right.begin() + at + 256}};
            double* in64[2] = {const_cast<double*>(input.left.data()) + at,
                               const_cast<double*>(input.right.data()) + at};
            float* in32p[2] = {in32[0].data(), in32[1].data()};
            double* out64[2] = {wide.left.data(), wide.right.data()};
            float* out32[2] = {narrow.left.data(), narrow.right.data()};
            vst3::AudioBusBuffers inputs{}, outputs{};
            inputs.numChannels = outputs.numChannels = 2;
            outputs.silenceFlags = c.before;
            if (c.sampleSize == vst3::kSample64) {
                inputs.channelBuffers64 = in64;
                outputs.channelBuffers64 = out64;
            } else {
                inputs.channelBuffers32 = in32p;
                outputs.channelBuffers32 = out32;
            }
            vst3::ProcessData data{};
            data.symbolicSampleSize = c.sampleSize;
            data.numSamples = 256;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inputs;
            data.outputs = &outputs;
            ASSERT_EQ(plugin.processor->process(data), vst3::kResultOk) << c.what;
            std::uint64_t zeros = 0;
            for (int channel = 0; channel < 2; ++channel) {
                bool allZero = true;
                for (std::size_t i = 0; i < 256; ++i) {
                    const double x = c.sampleSize == vst3::kSample64 ? out64[channel][i] : out32[channel][i];
                    allZero = allZero && x == 0.0;
                }
                zeros |= allZero ? std::uint64_t{1} << channel : 0;
            }
            EXPECT_EQ(outputs.silenceFlags, zeros) << c.what << ", block at " << at;
            (zeros == 3 ? silentBlocks : soundingBlocks) += 1;
        }
    }
    EXPECT_GT(silentBlocks, 0);  // the cases above do reach both answers
    EXPECT_GT(soundingBlocks, 0);
}
