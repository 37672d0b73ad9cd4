// The audio: each block on the path its buffers ask for, split at its
// parameter events, held bit for bit to the reference model with the
// instance's seeds, and to the VST2 edition cutting its blocks at the same
// frames (the 64-bit path bit for bit, the 32-bit path within the dither).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "params/presets.h"
#include "tests/clap/clap_host.h"

namespace {

using claphost::Change;
using claphost::Plugin;
using testhost::Stereo;

constexpr ParameterValues kMoving{0.4f, 0.6f, 0.55f, 0.8f, 0.35f, 0.7f, 1.0f};

bool alternate(std::size_t n)
{
    return n % 3 == 1;
}

void setVst2(testhost::Effect& vst2, const ParameterValues& values)
{
    for (const ParameterInfo& info : kParameterTable) {
        vst2.setParameter(info.index, values.*info.field);
    }
}

}  // namespace

// Block sizes 1, odd, 512 and 4096, on separate buffers and in place, each
// path alone and both over the one engine state: the model's blocks, bit for
// bit (music with silence in it, where the seeds reach the filter too).
TEST(Render, EveryBlockIsTheModelsBitForBit)
{
    Plugin plugin;
    const std::uint64_t k = claphost::seedNumber(plugin);
    plugin.set(kMoving);
    const Stereo<float> music = testhost::musicLike(9000, 2);
    const std::pair<const char*, claphost::WidthOf> widths[] = {
        {"32-bit", claphost::allNarrow}, {"64-bit", claphost::allWide}, {"alternating", alternate}};
    for (const std::size_t block : {1, 77, 512, 4096}) {
        for (const bool inPlace : {false, true}) {
            for (const auto& [name, wide] : widths) {
                plugin.record()->reset(plugin.record());
                const Stereo<double> out = plugin.render(music, block, {}, wide, inPlace);
                EXPECT_TRUE(claphost::sameBits(
                    out, claphost::modelRender(k, kMoving, 44100.0f, music, block, {}, wide)))
                    << name << ", blocks of " << block << (inPlace ? ", in place" : "");
            }
        }
    }
}

// Against the VST2 edition, every preset and the defaults at every block
// size: the 64-bit path is the same bits where the seeds do not reach the
// filter; on the 32-bit path each edition's dither lies within 0.914 float
// units of the result before it, so the two lie within 2 units.
TEST(Render, AgreesWithTheVst2Edition)
{
    const Stereo<float> music = testhost::musicLike(16384, 11);
    const Stereo<float> loud = claphost::loud(16384, 12);
    std::vector<ParameterValues> settings = {defaultParameterValues()};
    for (const Preset& preset : kPresetTable) {
        settings.push_back(preset.values);
    }
    double worst = 0.0;
    for (const ParameterValues& values : settings) {
        for (const std::size_t block : {1, 77, 512, 4096}) {
            for (const double rate : {44100.0, 96000.0}) {
                testhost::Effect vst2;
                vst2.setSampleRate(static_cast<float>(rate));
                Plugin clap(true, rate);
                setVst2(vst2, values);
                clap.set(values);
                EXPECT_TRUE(claphost::sameBits(
                    claphost::vst2Render(vst2, loud, block, {}, claphost::allWide),
                    clap.render(loud, block, {}, claphost::allWide)))
                    << "64-bit, blocks of " << block << " at " << rate;
                const double d = claphost::largestDifference(
                    claphost::vst2Render(vst2, music, block, {}, claphost::allNarrow),
                    clap.render(music, block, {}, claphost::allNarrow));
                EXPECT_LE(d, 2.0) << "32-bit, blocks of " << block << " at " << rate;
                worst = std::max(worst, d);
            }
        }
    }
    std::printf("32-bit path: largest difference from the VST2 edition %.3f float units\n", worst);
}

// An event at frame k gives what the VST2 edition gives with a block
// boundary at k and the value set before the second block: several in a
// block, at the same frame, at 0 and at the last frame; values clamped, a
// NaN ignored, ids past the table skipped; on both paths.
TEST(Events, AnEventIsAVst2BlockBoundaryWithTheValueSetBetween)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<Change>> cases = {
        {{188, kBaseFrq, 0.2}},
        {{0, kMoveFrq, 0.9}, {511, kMoveFrq, 0.1}, {512, kMoveFrq, 0.95}},
        {{100, kBaseFrq, 0.3}, {100, kBaseRes, 0.8}, {100, kBaseFrq, 0.6}, {300, kOutput, 0.5}},
        {{40, kRelease, 1e300}, {700, kBaseRes, -1e300}, {900, kOutput, inf}, {1200, kMoveRes, -inf}},
        {{50, kBaseFrq, nan}, {60, kMoveFrq, 0.15}, {70, kMoveFrq, nan}},
        {{33, 7, 0.0}, {34, 0xFFFFFFFFu, 0.0}, {35, kAttack, 0.05}},
        {{1, kAttack, 0.9}, {2, kAttack, 0.1}, {3, kAttack, 0.7}, {1500, kBaseFrq, 1e-40}},
    };
    const Stereo<float> loud = claphost::loud(2048, 3);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (const std::size_t block : {512, 2048}) {
            testhost::Effect vst2;
            Plugin clap;
            const std::uint64_t k = claphost::seedNumber(clap);
            setVst2(vst2, kMoving);
            clap.set(kMoving);
            EXPECT_TRUE(claphost::sameBits(
                claphost::vst2Render(vst2, loud, block, cases[c], claphost::allWide),
                clap.render(loud, block, cases[c], claphost::allWide)))
                << "case " << c << ", 64-bit, blocks of " << block;
            clap.record()->reset(clap.record());
            clap.set(kMoving);
            EXPECT_TRUE(claphost::sameBits(
                claphost::modelRender(k, kMoving, 44100.0f, loud, block, cases[c], claphost::allNarrow),
                clap.render(loud, block, cases[c], claphost::allNarrow)))
                << "case " << c << ", 32-bit, blocks of " << block;
        }
    }
}

// Events of other spaces and types, and a parameter event shorter than its
// record, are skipped by their size; an event timed past the block applies
// after its last frame; a 0-frame call applies its events and runs nothing.
TEST(Events, OthersAreSkippedLateOnesApplyAfterTheBlock)
{
    const Stereo<float> loud = claphost::loud(1024, 8);
    testhost::Effect vst2;
    setVst2(vst2, kMoving);
    const Stereo<double> expected = claphost::vst2Render(
        vst2, loud, 512, {{100, kBaseFrq, 0.25}, {512, kMoveFrq, 0.2}, {512, kOutput, 0.6}},
        claphost::allWide);

    Plugin clap;
    clap.set(kMoving);
    Stereo<double> out(1024);
    std::vector<double> l(loud.left.begin(), loud.left.end()), r(loud.right.begin(), loud.right.end());
    double* in[2] = {l.data(), r.data()};
    double* outs[2] = {out.left.data(), out.right.data()};
    {
        claphost::EventList events;
        events.addOther(10, 1, CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_param_value));
        events.addOther(20, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 40);
        events.addOther(30, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 4096);
        events.addOther(40, CLAP_CORE_EVENT_SPACE_ID, 999, 16);
        events.addParameter(50, kBaseFrq, 0.9, sizeof(clap_event_param_value) - 1);
        events.addParameter(100, kBaseFrq, 0.25);
        events.addParameter(512, kMoveFrq, 0.2);  // at the frame count: after the last frame
        events.addParameter(0xFFFFFFFFu, kOutput, 0.6);
        ASSERT_EQ(CLAP_PROCESS_CONTINUE, clap.process(in, outs, 512, events));
    }
    EXPECT_EQ(double{0.6f}, clap.value(kOutput));
    double* in2[2] = {l.data() + 512, r.data() + 512};
    double* outs2[2] = {out.left.data() + 512, out.right.data() + 512};
    {
        claphost::EventList events;
        events.addParameter(0, kAttack, 0.3);
        ASSERT_EQ(CLAP_PROCESS_CONTINUE, clap.process(in2, outs2, 0, events));  // no audio
    }
    EXPECT_EQ(double{0.3f}, clap.value(kAttack));
    {
        claphost::EventList events;
        events.addParameter(0, kAttack, kMoving.attack);
        clap.flush(events);
    }
    ASSERT_EQ(CLAP_PROCESS_CONTINUE, clap.process(in2, outs2, 512));
    EXPECT_TRUE(claphost::sameBits(expected, out));
}
