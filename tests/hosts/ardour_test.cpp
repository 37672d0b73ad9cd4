// What Ardour 7.3 sends: its scanner, and a headless session's set-up,
// audio, export, save, reload and close, replayed call for call.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/hosts/replay.h"

using namespace replay;
using testhost::Effect;
using testhost::Stereo;

namespace {

constexpr float kSessionRate = 48000.0f;
constexpr std::size_t kPeriod = 1024;
constexpr VstInt32 kOutputIndex = 6;

// ardour-vst-scanner, after VSTPluginMain.
const Sequence kScanner = {
    dispatch(effOpen, 0),
    dispatch(effGetVstVersion, 2400),
    textOut(effGetEffectName, "Lumpet", 1),
    textOut(effGetVendorString, "hollowmere", 1),
    dispatch(effGetPlugCategory, kPlugCategEffect),  // 10 would make it a shell
    canDo("receiveVstEvents", -1),
    canDo("receiveVstMidiEvent", -1),
    canDo("receiveVstMidiEvents", -1),
    dispatch(effGetVstVersion, 2400),
    canDo("sendVstEvents", -1),
    canDo("sendVstMidiEvent", -1),
    canDo("sendVstMidiEvents", -1),
    dispatch(effMainsChanged, 0, 0, 0),  // a suspend, although nothing resumed it
    dispatch(effClose, 1),
};

// A session instance's set-up on the main thread, ending in a resume.
Sequence sessionSetUp()
{
    Sequence steps = {
        dispatch(effOpen, 0),
        dispatch(effGetVstVersion, 2400),
        dispatch(effSetSampleRate, 0, 0, 0, kSessionRate),
        dispatch(effSetBlockSize, 0, 0, kPeriod),
    };
    for (VstInt32 i = 0; i < 7; ++i) {
        steps.push_back(dispatch(effCanBeAutomated, 1, i));
    }
    for (VstInt32 i = 0; i < 7; ++i) {
        steps.push_back(untouched(effGetParameterProperties, i, 0));
        steps.push_back(textOut(effGetParamName, kParameterNames[i], 0, i));
        steps.push_back(getParameter(i, kParameterDefaults[i]));
        steps.push_back(textOut(effGetParamName, kParameterNames[i], 0, i));
    }
    steps.push_back(canDo("bypass", -1));
    steps.push_back(dispatch(effSetBypass, 0, 0, 0));  // sent although canDo said no
    steps.push_back(dispatch(effMainsChanged, 0, 0, 1));
    return steps;
}

const Sequence kAfterExport = {dispatch(effMainsChanged, 0, 0, 0),
                               dispatch(effMainsChanged, 0, 0, 1)};
const Sequence kSave = {getChunk(0), dispatch(effGetProgram, 0)};
const Sequence kClose = {dispatch(effMainsChanged, 0, 0, 0), dispatch(effClose, 1)};

// A reload: the saved values that differ from the defaults through
// setParameter, then a resume, a program that does not exist, the chunk, and
// a second resume with no suspend between.
Sequence reload(const float (&saved)[7])
{
    Sequence steps;
    for (VstInt32 i = 0; i < 7; ++i) {
        if (saved[i] != kParameterDefaults[i]) {
            steps.push_back(setParameter(i, saved[i]));
        }
    }
    return steps + Sequence{dispatch(effMainsChanged, 0, 0, 1), dispatch(effSetProgram, 0, 0, 0),
                            setChunk(0), dispatch(effMainsChanged, 0, 0, 1)};
}

const float (&kSaved)[7] = kMovingValues;

}  // namespace

TEST(ArdourScanner, AcceptsTheRecordAndEveryAnswer)
{
    setHost({});
    Effect effect(create(1));
    ASSERT_NE(effect.record(), nullptr);
    // What the scanner writes into its cache besides the answers.
    const AEffect& record = *effect.record();
    EXPECT_EQ(record.magic, kEffectMagic);
    EXPECT_EQ(record.uniqueID, 0x6C756D70);
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.numParams, 7);
    EXPECT_EQ(record.numPrograms, 0);
    EXPECT_EQ(record.flags & effFlagsHasEditor, 0);
    EXPECT_NE(record.flags & effFlagsCanReplacing, 0);
    EXPECT_NE(record.flags & effFlagsProgramChunks, 0);
    EXPECT_EQ(record.flags & effFlagsIsSynth, 0);

    Player().play(effect, kScanner);
    EXPECT_EQ(effect.record(), nullptr);
    // The plug-in asked its host one thing, before it had a record.
    EXPECT_EQ(callbacks().size(), 1u);
    expectOnlyTheVersionAsked();
}

// The whole life of a session instance: set-up, a hundred silent periods,
// a parameter change while audio runs, an export and the suspend and resume
// after it from the realtime thread, a save while processing goes on, every
// block from another thread. None of it may change a single output bit
// against a plain instance that was only told the rate and the values.
TEST(ArdourSession, SoundsLikeAPlainInstanceGivenTheSameValues)
{
    setHost({});
    Effect session(create(7));
    Effect plain(createPlain(7));
    ASSERT_NE(session.record(), nullptr);
    ASSERT_NE(plain.record(), nullptr);
    Player player;
    player.play(session, sessionSetUp());
    plain.setSampleRate(kSessionRate);

    const std::size_t silent = 100, periods = 160;
    const Stereo<float> input = silenceThenMusic(silent * kPeriod, (periods - silent) * kPeriod);
    Stereo<float> heard(input.frames()), expected(input.frames());
    // Periods [from, to) of the session, each on another realtime thread;
    // `last` runs on the thread of the final one, after its block.
    auto run = [&](std::size_t from, std::size_t to, const Sequence& last) {
        for (std::size_t p = from; p < to; ++p) {
            onAnotherThread([&] {
                processBlock(session, input, heard, p * kPeriod, kPeriod);
                if (p + 1 == to) {
                    player.play(session, last);
                }
            });
            processBlock(plain, input, expected, p * kPeriod, kPeriod);
        }
    };

    run(0, 110, {});
    player.play(session, setAll(kSaved));
    giveValues(plain, kSaved);
    run(110, 130, kAfterExport);
    run(130, 140, {});

    // A save on the main thread while a realtime thread goes on processing.
    std::atomic<bool> audioDone{false};
    std::thread audio([&] {
        for (std::size_t p = 140; p < 150; ++p) {
            processBlock(session, input, heard, p * kPeriod, kPeriod);
        }
        audioDone = true;
    });
    int saves = 0;
    do {
        player.play(session, kSave);
        ++saves;
    } while (!audioDone);
    audio.join();
    EXPECT_GT(saves, 0);
    for (std::size_t p = 140; p < 150; ++p) {
        processBlock(plain, input, expected, p * kPeriod, kPeriod);
    }

    run(150, periods, {});
    EXPECT_EQ(firstDifference(heard, expected), -1);
    player.play(session, kClose);
    expectOnlyTheVersionAsked();
}

// Ardour's reload makes a new instance, sets it up, gives it the saved
// values twice over (parameters, then the chunk) around a program change it
// does not have: it must then sound exactly like a fresh instance given the
// same values, whatever the saved instance had been through.
TEST(ArdourSession, AReloadedInstanceSoundsLikeAFreshOneGivenTheSavedValues)
{
    setHost({});
    Player player;
    {
        Effect saved(create(3));
        ASSERT_NE(saved.record(), nullptr);
        player.play(saved, sessionSetUp() + setAll(kSaved));
        const Stereo<float> before = testhost::musicLike(8 * kPeriod, 5);
        Stereo<float> ignored(before.frames());
        for (std::size_t p = 0; p < 8; ++p) {
            processBlock(saved, before, ignored, p * kPeriod, kPeriod);
        }
        player.play(saved, kSave + kClose);
    }
    ASSERT_EQ(player.savedChunk().size(), 28u);

    Effect reloaded(create(11));
    Effect fresh(createPlain(11));
    ASSERT_NE(reloaded.record(), nullptr);
    ASSERT_NE(fresh.record(), nullptr);
    player.play(reloaded, sessionSetUp() + reload(kSaved));
    for (VstInt32 i = 0; i < 7; ++i) {
        EXPECT_EQ(reloaded.getParameter(i), kSaved[i]) << i;
    }
    fresh.setSampleRate(kSessionRate);
    giveValues(fresh, kSaved);

    const Stereo<float> input = silenceThenMusic(4 * kPeriod, 40 * kPeriod);
    Stereo<float> heard(input.frames()), expected(input.frames());
    for (std::size_t at = 0; at < input.frames(); at += kPeriod) {
        onAnotherThread([&] { processBlock(reloaded, input, heard, at, kPeriod); });
        processBlock(fresh, input, expected, at, kPeriod);
    }
    EXPECT_EQ(firstDifference(heard, expected), -1);
    player.play(reloaded, kClose);
    expectOnlyTheVersionAsked();
}

// Restores on a running instance, while a realtime thread processes: values
// that arrive are exactly the ones given, processing never writes them, and
// the audio stays finite throughout and afterwards.
TEST(ArdourSession, ValuesGivenWhileAudioRunsAreExactlyTheOnesReadBack)
{
    setHost({});
    Effect session(create(5));
    ASSERT_NE(session.record(), nullptr);
    Player player;
    player.play(session, sessionSetUp() + setAll(kSaved) + Sequence{getChunk(0)});
    const std::vector<unsigned char> savedChunk = player.savedChunk();
    const float other[7] = {0.9f, 0.1f, 0.8f, 0.2f, 0.6f, 0.3f, 0.5f};
    player.play(session, setAll(other) + Sequence{getChunk(0)});
    const std::vector<unsigned char> otherChunk = player.savedChunk();

    const Stereo<float> input = testhost::musicLike(200 * kPeriod, 9);
    Stereo<float> heard(input.frames());
    std::atomic<bool> started{false}, audioDone{false};
    std::thread audio([&] {
        while (!started) {
            std::this_thread::yield();
        }
        for (std::size_t at = 0; at < input.frames(); at += kPeriod) {
            processBlock(session, input, heard, at, kPeriod);
        }
        audioDone = true;
    });
    int rounds = 0, wrong = 0;
    do {
        for (const auto* chunk : {&savedChunk, &otherChunk}) {
            std::vector<unsigned char> copy = *chunk;
            wrong += session.dispatch(effSetChunk, 0, 28, copy.data()) != 0;
            wrong += session.chunk() != *chunk;
        }
        session.setParameter(kOutputIndex, 0.75f);
        wrong += session.getParameter(kOutputIndex) != 0.75f;
        started = true;
        ++rounds;
    } while (!audioDone);
    audio.join();
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(wrong, 0);
    for (std::size_t i = 0; i < heard.frames(); ++i) {
        ASSERT_TRUE(std::isfinite(heard.left[i]) && std::isfinite(heard.right[i])) << i;
        ASSERT_LT(std::fabs(heard.left[i]) + std::fabs(heard.right[i]), 100.0f) << i;
    }
    player.play(session, kClose);
}
