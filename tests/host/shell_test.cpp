// The shell as a host sees it: entry point, record, identity, programs,
// capabilities and the opcodes answered by the base classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/plugin_host.h"

using testhost::Effect;

namespace {

// Changes the version answer of the test host that all tests share, and puts the usual one back
// when the scope ends, even if a failed ASSERT leaves the test early. Without that, a zero answer
// would carry over into later tests.
struct HostVersionGuard {
    explicit HostVersionGuard(VstIntPtr answer) { testhost::host().versionAnswer = answer; }
    ~HostVersionGuard() { testhost::host().versionAnswer = kVstVersion; }
};

}  // namespace

TEST(EntryPoint, BothNamesAreOneFunctionAndEachCallMakesANewInstance)
{
    VstEntryProc vstMain = testhost::entryPoint("VSTPluginMain");
    VstEntryProc plainMain = testhost::entryPoint("main");
    ASSERT_NE(vstMain, nullptr);
    // Equal addresses mean that whatever is tested through one name holds for the other too.
    EXPECT_EQ(vstMain, plainMain);
    EXPECT_EQ(testhost::entryPoint("createEffectInstance"), nullptr);

    // The log is shared and still holds what earlier tests caused, so it must be emptied before
    // the two instances are made for the exact comparison below to work.
    testhost::host().opcodes.clear();
    Effect first(plainMain(testhost::hostCallback));
    Effect second(vstMain(testhost::hostCallback));
    ASSERT_NE(first.record(), nullptr);
    ASSERT_NE(second.record(), nullptr);
    EXPECT_NE(first.record(), second.record());
    // Separate records could still point at one shared object, so the objects behind them are
    // compared as well.
    EXPECT_NE(first.record()->object, second.record()->object);
    // The only thing the plug-in ever asks its host is its version, once per instance.
    EXPECT_EQ(testhost::host().opcodes, (std::vector<VstInt32>{audioMasterVersion, audioMasterVersion}));
}

TEST(EntryPoint, VersionZeroMeansNoHostAnyOtherAnswerIsAHost)
{
    {
        // The inner scope ends this guard before the next one starts; the entry point must return
        // null here instead of a record.
        HostVersionGuard noHost(0);
        EXPECT_EQ(testhost::entryPoint()(testhost::hostCallback), nullptr);
    }
    // The guard needs a name and must come before the Effect: the version is asked while the
    // instance is being made, and an unnamed temporary would already have restored the usual
    // answer.
    HostVersionGuard oldHost(2);  // qtractor answers 2
    Effect effect;
    EXPECT_NE(effect.record(), nullptr);
}

TEST(Record, HoldsTheConstructionValues)
{
    Effect effect;
    const AEffect& e = *effect.record();
    EXPECT_EQ(e.magic, 0x56737450);
    // With no programs there is nothing for a host to select, which fits the Programs test below,
    // where every set is dropped.
    EXPECT_EQ(e.numPrograms, 0);
    EXPECT_EQ(e.numParams, 7);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    // The sum of 0x10 (replacing process), 0x20 (program chunks) and 0x1000 (double replacing).
    // Comparing the whole word also fails on an added flag, such as one announcing an editor.
    EXPECT_EQ(e.flags, 0x1030);
    EXPECT_EQ(e.resvd1, 0);
    EXPECT_EQ(e.resvd2, 0);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.realQualities, 0);
    EXPECT_EQ(e.offQualities, 0);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_NE(e.object, nullptr);
    EXPECT_EQ(e.user, nullptr);
    EXPECT_EQ(e.uniqueID, 0x6C756D70);
    EXPECT_EQ(e.version, 1);
    EXPECT_NE(e.dispatcher, nullptr);
    EXPECT_NE(e.process, nullptr);
    EXPECT_NE(e.setParameter, nullptr);
    EXPECT_NE(e.getParameter, nullptr);
    EXPECT_NE(e.processReplacing, nullptr);
    EXPECT_NE(e.processDoubleReplacing, nullptr);
    // The reserved tail must be zeroed explicitly or by the allocation; leftover memory would fail
    // here.
    for (char byte : e.future) {
        EXPECT_EQ(byte, 0);
    }
}

// Each identity text: its exact bytes up to index n, and nothing written past n.
struct IdentityCase {
    VstInt32 opcode;
    const char* text;
    // Last index that is written, not a byte count. For "Lumpet" with 32 the letters take 0 to 5,
    // zeros fill 6 to 32, and 33 is the first byte left alone.
    std::size_t limit;
};

void PrintTo(const IdentityCase& c, std::ostream* os)
{
    *os << "opcode " << c.opcode;
}

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, WritesTheTextZeroFilledToIndexNAndNothingBeyond)
{
    const IdentityCase c = GetParam();
    Effect effect;
    // Larger than the longest write, 65 bytes for a limit of 64, so canaries remain after every
    // text.
    unsigned char buffer[128];
    std::memset(buffer, 0xA5, sizeof buffer);
    EXPECT_EQ(effect.dispatch(c.opcode, 0, 0, buffer), 1);
    const std::size_t length = std::strlen(c.text);
    EXPECT_EQ(0, std::memcmp(buffer, c.text, length));
    // Starts at the length, so the terminator is checked here and not by the memcmp above. The
    // bound is inclusive because the limit is itself an index.
    for (std::size_t i = length; i <= c.limit; ++i) {
        EXPECT_EQ(buffer[i], 0) << "index " << i;
    }
    for (std::size_t i = c.limit + 1; i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], 0xA5) << "index " << i;
    }
}

// The opcodes differ from one another and are not negative, so they make unique and valid test
// names; a second case for the same opcode would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(Texts, Identity,
                         ::testing::Values(IdentityCase{effGetEffectName, "Lumpet", 32},
                                           IdentityCase{effGetVendorString, "hollowmere", 64},
                                           IdentityCase{effGetProductString, "hollowmere Lumpet", 64}),
                         [](const ::testing::TestParamInfo<IdentityCase>& info) {
                             return "opcode" + std::to_string(info.param.opcode);
                         });

TEST(Identity, NumbersAndNullBuffers)
{
    Effect effect;
    EXPECT_EQ(effect.dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(effect.dispatch(effGetPlugCategory), 1);
    EXPECT_EQ(effect.dispatch(effGetVstVersion), 2400);
    // A null buffer is not written to.
    EXPECT_EQ(effect.dispatch(effGetEffectName, 0, 0, nullptr), 1);
    // Both program name opcodes answer 0 whatever the buffer, unlike the effect name, which
    // answers 1 even for null. The check after them shows that a null name did not clear the
    // stored one.
    EXPECT_EQ(effect.dispatch(effGetProgramName, 0, 0, nullptr), 0);
    EXPECT_EQ(effect.dispatch(effSetProgramName, 0, 0, nullptr), 0);
    EXPECT_EQ(effect.text(effGetProgramName), "Default");
}

TEST(CanDo, AnswersOneOnlyForTheExactCapabilityStrings)
{
    Effect effect;
    // The near misses rule out looser comparisons: "x2in2ou" is one character short, "x2in2outs"
    // one too long, and others differ only in case. In VST 2, -1 is a definite no, while 0 would
    // mean "don't know".
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"plugAsChannelInsert", 1}, {"plugAsSend", 1},    {"x2in2out", 1},
        {"x2in2ou", -1},            {"plugAs", -1},       {"x2in2outs", -1},
        {"X2IN2OUT", -1},           {"PlugAsSend", -1},   {"", -1},
        {"receiveVstMidiEvent", -1}, {"bypass", -1},      {"sendVstEvents", -1},
    };
    for (const auto& c : cases) {
        // The table holds const literals, so each is copied into a writable buffer for dispatch;
        // the longest has 19 characters and fits easily.
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, text), c.answer) << '"' << c.text << '"';
    }
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, nullptr), -1);
}

TEST(CanDo, ResumeAsksNoMidiOfTheHost)
{
    Effect effect;
    // Construction has already asked for the version, so the log is cleared after it and must then
    // stay empty.
    testhost::host().opcodes.clear();
    // Value 1 resumes and 0 suspends; the second resume shows that coming back from a suspend asks
    // nothing either.
    effect.dispatch(effMainsChanged, 0, 1);
    effect.dispatch(effMainsChanged, 0, 0);
    effect.dispatch(effMainsChanged, 0, 1);
    EXPECT_TRUE(testhost::host().opcodes.empty());
}

TEST(ProgramName, DefaultSetTruncateAndEmpty)
{
    Effect effect;
    unsigned char buffer[64];
    std::memset(buffer, 0xA5, sizeof buffer);
    effect.dispatch(effGetProgramName, 0, 0, buffer);
    EXPECT_EQ(0, std::memcmp(buffer, "Default", 7));
    // The seven letters and the zeros up to index 24 make 25 bytes, room for 24 characters and a
    // terminator; index 25 must keep its fill.
    for (int i = 7; i <= 24; ++i) {
        EXPECT_EQ(buffer[i], 0) << i;
    }
    EXPECT_EQ(buffer[25], 0xA5);

    char longName[] = "abcdefghijklmnopqrstuvwxyz1234";  // 30 characters
    EXPECT_EQ(effect.dispatch(effSetProgramName, 0, 0, longName), 0);
    std::memset(buffer, 0xA5, sizeof buffer);
    effect.dispatch(effGetProgramName, 0, 0, buffer);
    // Only "a" to "x" survive of the 30 characters; the zero at index 24 then ends the text.
    EXPECT_EQ(0, std::memcmp(buffer, longName, 24));
    EXPECT_EQ(buffer[24], 0);
    EXPECT_EQ(buffer[25], 0xA5);

    // The longest name kept whole: one character more would be cut.
    char exact[] = "123456789012345678901234";  // exactly 24
    effect.dispatch(effSetProgramName, 0, 0, exact);
    EXPECT_EQ(effect.text(effGetProgramName), exact);

    char empty[] = "";
    // An empty name is stored as given and does not bring back "Default".
    effect.dispatch(effSetProgramName, 0, 0, empty);
    EXPECT_EQ(effect.text(effGetProgramName), "");
}

TEST(Programs, SetProgramIsDroppedAndGetProgramAnswersZero)
{
    Effect effect;
    // A name other than the default is set first, so a program change that reset it would be
    // noticed at the end.
    char name[] = "Mine";
    effect.dispatch(effSetProgramName, 0, 0, name);
    for (VstIntPtr program : {0, 1, 5, -1, 1000000}) {
        EXPECT_EQ(effect.dispatch(effSetProgram, 0, program), 0);
        EXPECT_EQ(effect.dispatch(effGetProgram), 0) << program;
    }
    EXPECT_EQ(effect.text(effGetProgramName), "Mine");
}

TEST(Opcodes, BaseAnswersAndZeroForEverythingElse)
{
    Effect effect;
    // The answer does not depend on the index: 7 and -1 name no parameter and still get 1.
    for (VstInt32 index : {0, 3, 6, 7, -1}) {
        EXPECT_EQ(effect.dispatch(effCanBeAutomated, index), 1) << index;
    }
    char text[16] = "0.5";
    EXPECT_EQ(effect.dispatch(effString2Parameter, 0, 0, text), 0);
    const VstInt32 zeroOpcodes[] = {effOpen, effSetSampleRate, effSetBlockSize, effMainsChanged,
                                    effEditGetRect, effEditOpen, effEditClose, effEditIdle,
                                    effProcessEvents, effGetProgramNameIndexed,
                                    effGetInputProperties, effGetOutputProperties,
                                    effSetSpeakerArrangement, effSetBypass, effVendorSpecific,
                                    effGetTailSize, effGetParameterProperties, effStartProcess,
                                    effStopProcess, effSetProcessPrecision,
                                    effGetNumMidiInputChannels, effGetNumMidiOutputChannels};
    // Every opcode gets a null pointer, so those that normally carry one must cope without it. For
    // effMainsChanged the value 0 is a suspend with no resume before it.
    for (VstInt32 opcode : zeroOpcodes) {
        EXPECT_EQ(effect.dispatch(opcode, 0, 0, nullptr, 44100.0f), 0) << opcode;
    }
    // Negative numbers and the largest positive one would reach outside any table indexed by
    // opcode, so dispatch has to fall through to 0 for them.
    for (VstInt32 opcode : {-1000000, -2, -1, 9, 16, 20, 46, 59, 70, 80, 100, 12345, 0x7fffffff}) {
        char scratch[512] = {};
        EXPECT_EQ(effect.dispatch(opcode, 1, 1, scratch, 1.0f), 0) << opcode;
        for (char byte : scratch) {
            ASSERT_EQ(byte, 0) << "opcode " << opcode << " wrote into the buffer";
        }
    }
    EXPECT_EQ(effect.record()->numParams, 7);  // nothing else happened
}

TEST(Lifecycle, CloseAnswersOneAndTheDeprecatedProcessWritesNothing)
{
    Effect effect;
    float inL[4] = {0.5f, -0.5f, 0.25f, 1.0f}, inR[4] = {1, 2, 3, 4};
    // The 7s reveal either kind of write: for the first left sample, adding the input would give
    // 7.5 and replacing would give 0.5.
    float outL[4] = {7, 7, 7, 7}, outR[4] = {7, 7, 7, 7};
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    effect.record()->process(effect.record(), in, out, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outL[i], 7.0f);
        EXPECT_EQ(outR[i], 7.0f);
    }
    EXPECT_EQ(effect.close(), 1);
}

TEST(Lifecycle, ManyInstancesComeAndGo)
{
    // ASSERT ends the test at the first bad round, which avoids up to 2000 repeats of one failure.
    // Each round also processes a block, so that an instance is closed after use and not just
    // after creation.
    for (int i = 0; i < 2000; ++i) {
        Effect effect;
        ASSERT_NE(effect.record(), nullptr);
        char text[] = "x2in2out";
        ASSERT_EQ(effect.dispatch(effCanDo, 0, 0, text), 1);
        std::vector<float> l(64, 0.1f), r(64, -0.1f), outL, outR;
        effect.process(l, r, outL, outR);
        ASSERT_EQ(effect.close(), 1);
    }
}
