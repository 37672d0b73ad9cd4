// Habits of hosts known from their sources: Carla tells rate, block size and
// precision before effOpen and runs one silent block while it scans; REAPER
// takes the 64-bit path whenever the record offers it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/hosts/replay.h"

using namespace replay;
using testhost::Effect;
using testhost::Stereo;

namespace {

constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 512;

// Before effOpen: rate, block size and precision (0 = 32-bit, 1 = 64-bit).
Sequence carlaOpening(VstIntPtr precision)
{
    return {dispatch(effSetSampleRate, 0, 0, 0, kRate),
            dispatch(effSetBlockSize, 0, 0, kBlock),
            dispatch(effSetProcessPrecision, 0, 0, precision),
            dispatch(effOpen, 0),
            dispatch(effGetPlugCategory, kPlugCategEffect),
            textOut(effGetEffectName, "Lumpet", 1),
            textOut(effGetVendorString, "hollowmere", 1),
            textOut(effGetProductString, "hollowmere Lumpet", 1),
            dispatch(effGetVendorVersion, 1000),
            dispatch(effMainsChanged, 0, 0, 1),
            dispatch(effStartProcess, 0)};
}

const Sequence kCarlaClosing = {dispatch(effStopProcess, 0), dispatch(effMainsChanged, 0, 0, 0),
                                dispatch(effClose, 1)};

// Music that never falls below the quiet-input threshold: the test signal's
// first stretch of silence begins at 0.45 s.
Stereo<float> loudMusic(std::size_t frames)
{
    return testhost::musicLike(frames, 3);
}

Stereo<double> widen(const Stereo<float>& signal)
{
    Stereo<double> wide(signal.frames());
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        wide.left[i] = signal.left[i];
        wide.right[i] = signal.right[i];
    }
    return wide;
}

}  // namespace

TEST(CarlaScan, OneSilentBlockGivesNearSilenceAndTheScanCloses)
{
    setHost({});
    Effect effect(create(1));
    ASSERT_NE(effect.record(), nullptr);
    Player player;
    player.play(effect, carlaOpening(0));
    std::vector<float> silence(kBlock, 0.0f), left(kBlock, 7.0f), right(kBlock, 7.0f);
    effect.process(silence, silence, left, right);
    for (VstInt32 i = 0; i < kBlock; ++i) {
        // Only the tiny noise that stands in for silence, never a click or NaN.
        ASSERT_LT(std::fabs(left[i]), 1e-6f) << i;
        ASSERT_LT(std::fabs(right[i]), 1e-6f) << i;
    }
    player.play(effect, kCarlaClosing);
    expectOnlyTheVersionAsked();
}

// Whichever precision Carla announces before effOpen, the instance sounds
// exactly like one told only the rate, on the path that precision names.
TEST(CarlaSession, SettingsBeforeOpenAreKeptOnBothPaths)
{
    const Stereo<float> input = loudMusic(16 * kBlock);
    for (VstIntPtr precision : {0, 1}) {
        SCOPED_TRACE(precision == 0 ? "32-bit" : "64-bit");
        setHost({});
        Effect carla(create(21));
        Effect plain(createPlain(21));
        ASSERT_NE(carla.record(), nullptr);
        ASSERT_NE(plain.record(), nullptr);
        Player player;
        player.play(carla, carlaOpening(precision) + setAll(kMovingValues));
        plain.setSampleRate(kRate);
        giveValues(plain, kMovingValues);
        if (precision == 1) {
            const Stereo<double> heard = testhost::renderDouble(carla, widen(input), kBlock);
            const Stereo<double> expected = testhost::renderDouble(plain, widen(input), kBlock);
            EXPECT_EQ(heard.left, expected.left);
            EXPECT_EQ(heard.right, expected.right);
        } else {
            EXPECT_EQ(firstDifference(testhost::render(carla, input, kBlock),
                                      testhost::render(plain, input, kBlock)),
                      -1);
        }
        player.play(carla, kCarlaClosing);
        expectOnlyTheVersionAsked();
    }
}

// REAPER's users hear the 64-bit path: it carries no dither, so on input
// that never falls below the quiet threshold two instances with different
// noise seeds agree in every bit there, while their 32-bit outputs do not.
TEST(ReaperSession, TheDoublePathItTakesIsUndithered)
{
    setHost({});
    Effect first(create(31));
    Effect second(create(32));
    ASSERT_NE(first.record(), nullptr);
    ASSERT_NE(second.record(), nullptr);
    ASSERT_NE(first.record()->flags & effFlagsCanDoubleReplacing, 0);  // what REAPER looks at
    const Sequence opening = {dispatch(effOpen, 0),
                              dispatch(effSetSampleRate, 0, 0, 0, 44100.0f),
                              dispatch(effSetBlockSize, 0, 0, kBlock),
                              dispatch(effSetProcessPrecision, 0, 0, 1),
                              dispatch(effMainsChanged, 0, 0, 1),
                              dispatch(effStartProcess, 0)};
    Player player;
    player.play(first, opening + setAll(kMovingValues));
    player.play(second, opening + setAll(kMovingValues));

    const Stereo<float> input = loudMusic(20 * kBlock);
    const Stereo<double> a = testhost::renderDouble(first, widen(input), kBlock);
    const Stereo<double> b = testhost::renderDouble(second, widen(input), kBlock);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);

    // The same two instances on the 32-bit path: their dither tells them apart.
    EXPECT_NE(firstDifference(testhost::render(first, input, kBlock),
                              testhost::render(second, input, kBlock)),
              -1);
    expectOnlyTheVersionAsked();
}
