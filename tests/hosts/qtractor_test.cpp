// What qtractor 0.9.31's scanner sends: a host version of 2, the category
// asked before effOpen, a host that answers rate and block-size queries by
// calling back into the dispatcher, no suspend or resume at all, and a
// second instance that is made, asked its category and dropped.
#include <gtest/gtest.h>

#include <vector>

#include "tests/hosts/replay.h"

using namespace replay;
using testhost::Effect;
using testhost::Stereo;

namespace {

const Sequence kScanner = {
    dispatch(effGetPlugCategory, kPlugCategEffect),  // before effOpen
    dispatch(effOpen, 0),
    textOut(effGetEffectName, "Lumpet", 1),
    canDo("sendVstEvents", -1),
    canDo("sendVstMidiEvent", -1),
    canDo("sendVstTimeInfo", -1),
    canDo("receiveVstEvents", -1),
    canDo("receiveVstMidiEvent", -1),
    canDo("receiveVstTimeInfo", -1),
    canDo("offline", -1),
    canDo("plugAsChannelInsert", 1),
    canDo("plugAsSend", 1),
    canDo("mixDryWet", -1),
    canDo("midiProgramNames", -1),  // asked only when there are programs; there are none
    dispatch(effClose, 1),
};

HostHabits qtractor()
{
    HostHabits habits;
    habits.version = 2;
    habits.sampleRate = 44100.0f;
    habits.blockSize = 1024;
    habits.reentersOnQueries = true;
    return habits;
}

// qtractor never closes the instance it drops; it stays reachable here so
// that leak checkers see the host's habit, not a fault of the test.
std::vector<AEffect*>& dropped()
{
    static std::vector<AEffect*> instances;
    return instances;
}

}  // namespace

TEST(QtractorScanner, AHostVersionOfTwoIsAHostAndEveryAnswerIsRight)
{
    setHost(qtractor());
    Effect effect(create(1));
    ASSERT_NE(effect.record(), nullptr);
    EXPECT_EQ(effect.record()->numParams, 7);  // its answer line: params
    EXPECT_EQ(effect.record()->flags & (effFlagsHasEditor | effFlagsProgramChunks),
              effFlagsProgramChunks);  // no GUI, EXT
    Player().play(effect, kScanner);

    AEffect* second = create(2);
    ASSERT_NE(second, nullptr);
    dropped().push_back(second);
    EXPECT_EQ(second->dispatcher(second, effGetPlugCategory, 0, 0, nullptr, 0.0f),
              kPlugCategEffect);

    // The plug-in asked nothing the host would answer by calling back into
    // the dispatcher: re-entry never comes about.
    EXPECT_EQ(callbacks().size(), 2u);
    expectOnlyTheVersionAsked();
}

// An instance that is never opened or resumed works as soon as the entry
// point returns: it sounds exactly like one that was opened and resumed.
TEST(QtractorScanner, AnInstanceNeverOpenedProcessesLikeAnOpenedOne)
{
    setHost(qtractor());
    AEffect* neverOpened = create(6);
    ASSERT_NE(neverOpened, nullptr);
    dropped().push_back(neverOpened);
    Effect opened(createPlain(6));
    ASSERT_NE(opened.record(), nullptr);
    opened.dispatch(effOpen);
    opened.dispatch(effMainsChanged, 0, 1);
    for (VstInt32 i = 0; i < 7; ++i) {
        neverOpened->setParameter(neverOpened, i, kMovingValues[i]);
    }
    giveValues(opened, kMovingValues);

    const Stereo<float> input = silenceThenMusic(1024, 20 * 1024);
    Stereo<float> heard(input.frames()), expected(input.frames());
    for (std::size_t at = 0; at < input.frames(); at += 1024) {
        processBlock(neverOpened, input, heard, at, 1024);
        processBlock(opened.record(), input, expected, at, 1024);
    }
    EXPECT_EQ(firstDifference(heard, expected), -1);
    expectOnlyTheVersionAsked();
}
