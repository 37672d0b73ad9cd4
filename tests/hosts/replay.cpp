/*
 * Builds tables of host calls, plays them on one plug-in instance and checks each answer, with a
 * scripted host on the other end of the callback. A test sets the host's habits first, then
 * creates an instance, since the entry point may already call back; the habits and the log of
 * callbacks are shared by the whole process. The step builders only fill in data, and nothing
 * reaches the plug-in until the player walks the sequence. The remaining helpers run audio blocks
 * and compare two outputs bit for bit.
 */
#include "tests/hosts/replay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace replay {

// The three tables share the parameter index: entry 3 is MoveFrq, 0.5 by default and 0.8 in the
// moving setting.
const char* const kParameterNames[7] = {"Attack",  "Release", "BaseFrq", "MoveFrq",
                                        "BaseRes", "MoveRes", "Output"};
const float kParameterDefaults[7] = {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
const float kMovingValues[7] = {0.3f, 0.6f, 0.4f, 0.8f, 0.35f, 0.7f, 1.0f};

namespace {

struct HostState {
    HostHabits habits;
    std::vector<Callback> seen;
};

// Built on first use. The members have no lock, so calls that reach the host must not overlap;
// onAnotherThread keeps to this by joining before it returns.
HostState& state()
{
    static HostState host;
    return host;
}

// The longest text the plug-in may write for each text opcode, without the zero.
std::size_t textLimit(VstInt32 opcode)
{
    switch (opcode) {
    case effGetEffectName:
        return kVstMaxEffectNameLen;
    case effGetVendorString:
    case effGetProductString:
        return kVstMaxVendorStrLen;
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return kVstMaxProgNameLen;
    // Covers the parameter texts. A text opcode with a longer limit needs a case of its own, or
    // its legal bytes would be reported as written beyond the end.
    default:
        return kVstMaxParamStrLen;
    }
}

// Numbers count from zero: the scanner's effGetEffectName call is step 2, and its line ends in:
// index 0 value 0 "Lumpet".
std::string describe(std::size_t number, const Step& step)
{
    std::string text = "step " + std::to_string(number) + ": ";
    switch (step.kind) {
    case Step::SetParameter:
        return text + "setParameter " + std::to_string(step.index);
    case Step::GetParameter:
        return text + "getParameter " + std::to_string(step.index);
    default:
        text += "opcode " + std::to_string(step.opcode) + " index " + std::to_string(step.index) +
                " value " + std::to_string(step.value);
        return step.text.empty() ? text : text + " \"" + step.text + "\"";
    }
}

}  // namespace

void setHost(const HostHabits& habits)
{
    state().habits = habits;
    state().seen.clear();
}

// The reference is to the live log, so later callbacks show up in it and setHost empties it.
const std::vector<Callback>& callbacks()
{
    return state().seen;
}

// Passes on an empty log too, so a test that needs the question asked must also check the count.
void expectOnlyTheVersionAsked()
{
    for (const Callback& callback : callbacks()) {
        EXPECT_EQ(callback.opcode, audioMasterVersion);
        EXPECT_EQ(callback.effect, nullptr);
    }
}

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                       void* /*ptr*/, float /*opt*/)
{
    HostState& host = state();
    // Logged before it is answered, so a callback made during re-entry comes after the one that
    // caused it, and opcodes answered with 0 are logged as well.
    host.seen.push_back({effect, opcode});
    switch (opcode) {
    case audioMasterVersion:
        return host.habits.version;
    case audioMasterCurrentId:
        return effect != nullptr ? effect->uniqueID : 0;
    case audioMasterGetSampleRate:
        // A query from the entry point may carry no record, and then there is no dispatcher to
        // call back into.
        if (host.habits.reentersOnQueries && effect != nullptr) {
            // The rate travels in opt as a float, while the block size below travels in value.
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, host.habits.sampleRate);
        }
        return static_cast<VstIntPtr>(host.habits.sampleRate);
    case audioMasterGetBlockSize:
        if (host.habits.reentersOnQueries && effect != nullptr) {
            effect->dispatcher(effect, effSetBlockSize, 0, host.habits.blockSize, nullptr, 0.0f);
        }
        return host.habits.blockSize;
    default:
        return 0;
    }
}

AEffect* create(unsigned seed)
{
    std::srand(seed);
    VstEntryProc entry = testhost::entryPoint();
    return entry != nullptr ? entry(hostCallback) : nullptr;
}

// Callbacks of this instance go to the other host, so they never appear in callbacks().
AEffect* createPlain(unsigned seed)
{
    std::srand(seed);
    VstEntryProc entry = testhost::entryPoint();
    return entry != nullptr ? entry(testhost::hostCallback) : nullptr;
}

Step dispatch(VstInt32 opcode, VstIntPtr answer, VstInt32 index, VstIntPtr value, float opt)
{
    Step step;
    step.opcode = opcode;
    step.answer = answer;
    step.index = index;
    step.value = value;
    step.opt = opt;
    return step;
}

Step canDo(const char* text, VstIntPtr answer)
{
    Step step = dispatch(effCanDo, answer);
    step.kind = Step::TextIn;
    step.text = text;
    return step;
}

Step textOut(VstInt32 opcode, const char* text, VstIntPtr answer, VstInt32 index)
{
    Step step = dispatch(opcode, answer, index);
    step.kind = Step::TextOut;
    step.text = text;
    return step;
}

// Here the index comes before the answer, the reverse of dispatch.
Step untouched(VstInt32 opcode, VstInt32 index, VstIntPtr answer)
{
    Step step = dispatch(opcode, answer, index);
    step.kind = Step::Untouched;
    return step;
}

Step setParameter(VstInt32 index, float value)
{
    Step step;
    step.kind = Step::SetParameter;
    step.index = index;
    step.number = value;
    return step;
}

// The number becomes the expected value, which play compares exactly, without a tolerance.
Step getParameter(VstInt32 index, float expected)
{
    Step step = setParameter(index, expected);
    step.kind = Step::GetParameter;
    return step;
}

Step getChunk(VstInt32 index)
{
    // The answer is the chunk's size in bytes: seven floats of 4 bytes make 28.
    Step step = dispatch(effGetChunk, 28, index);
    step.kind = Step::GetChunk;
    return step;
}

Step setChunk(VstInt32 index)
{
    Step step = dispatch(effSetChunk, 0, index, 28);
    step.kind = Step::SetChunk;
    return step;
}

Sequence setAll(const float (&values)[7])
{
    Sequence steps;
    for (VstInt32 i = 0; i < 7; ++i) {
        steps.push_back(setParameter(i, values[i]));
    }
    return steps;
}

void giveValues(testhost::Effect& effect, const float (&values)[7])
{
    for (VstInt32 i = 0; i < 7; ++i) {
        effect.setParameter(i, values[i]);
    }
}

Sequence operator+(Sequence a, const Sequence& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A failed ASSERT ends this play but not the calling test, and the steps left over are not sent.
void Player::play(testhost::Effect& effect, const Sequence& steps)
{
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        SCOPED_TRACE(describe(n, step));
        ASSERT_NE(effect.record(), nullptr) << "the instance is gone";
        switch (step.kind) {
        case Step::Dispatch:
            if (step.opcode == effClose) {
                EXPECT_EQ(effect.close(), step.answer);
            } else {
                EXPECT_EQ(effect.dispatch(step.opcode, step.index, step.value, nullptr, step.opt),
                          step.answer);
            }
            break;
        case Step::TextIn: {
            // The pointer argument is not const, so the text goes in as a writable copy with its
            // closing zero.
            std::vector<char> text(step.text.begin(), step.text.end());
            text.push_back('\0');
            EXPECT_EQ(effect.dispatch(step.opcode, step.index, step.value, text.data(), step.opt),
                      step.answer);
            break;
        }
        case Step::TextOut:
        case Step::Untouched: {
            char buffer[256];
            // The fill pattern shows which bytes were written; it must still stand everywhere past
            // the allowed length.
            std::memset(buffer, 0x5A, sizeof buffer);
            EXPECT_EQ(effect.dispatch(step.opcode, step.index, step.value, buffer, step.opt),
                      step.answer);
            // Nothing beyond the text and its zero; untouched means not even that.
            const std::size_t written = step.kind == Step::TextOut ? textLimit(step.opcode) + 1 : 0;
            if (step.kind == Step::TextOut) {
                // The bounded length keeps the read inside the allowed bytes even when the plug-in
                // wrote no zero.
                EXPECT_EQ(std::string(buffer, strnlen(buffer, written)), step.text);
            }
            for (std::size_t i = written; i < sizeof buffer; ++i) {
                ASSERT_EQ(buffer[i], 0x5A) << "byte " << i << " written";
            }
            break;
        }
        case Step::SetParameter:
            effect.setParameter(step.index, step.number);
            break;
        case Step::GetParameter:
            EXPECT_EQ(effect.getParameter(step.index), step.number);
            break;
        case Step::GetChunk: {
            void* data = nullptr;
            // Fatal on a wrong size, because the copy and the loop below read that many bytes from
            // the plug-in's memory.
            ASSERT_EQ(effect.dispatch(effGetChunk, step.index, 0, &data), step.answer);
            ASSERT_NE(data, nullptr);
            const auto* bytes = static_cast<const unsigned char*>(data);
            // Copied at once, so the saved chunk does not depend on how long the plug-in keeps its
            // own.
            chunk_.assign(bytes, bytes + step.answer);
            for (VstInt32 i = 0; i < 7; ++i) {
                float value;
                // Parameter i lies at byte 4 * i in native float form, so parameter 3 fills bytes
                // 12 to 15.
                std::memcpy(&value, bytes + 4 * i, 4);
                EXPECT_EQ(value, effect.getParameter(i)) << "parameter " << i;
            }
            break;
        }
        case Step::SetChunk: {
            // Needs an earlier GetChunk step on this same player; without one the size is 0, not
            // 28, and nothing is sent.
            ASSERT_EQ(chunk_.size(), static_cast<std::size_t>(step.value)) << "nothing saved";
            std::vector<unsigned char> copy = chunk_;  // the host's own copy, from its file
            EXPECT_EQ(effect.dispatch(effSetChunk, step.index, step.value, copy.data()),
                      step.answer);
            break;
        }
        }
    }
}

void processBlock(testhost::Effect& effect, const testhost::Stereo<float>& input,
                  testhost::Stereo<float>& output, std::size_t at, std::size_t frames)
{
    processBlock(effect.record(), input, output, at, frames);
}

void processBlock(AEffect* effect, const testhost::Stereo<float>& input,
                  testhost::Stereo<float>& output, std::size_t at, std::size_t frames)
{
    // A block may end exactly at the signal's end: 1024 frames from 20480 fit in 21504. Otherwise
    // the test fails and the output stays as it was.
    if (at + frames > input.frames() || input.frames() != output.frames()) {
        ADD_FAILURE() << "block " << at << "+" << frames << " beyond the signal";
        return;
    }
    // Hosts hand the plug-in their own buffers: never the caller's input itself.
    std::vector<float> left(input.left.begin() + at, input.left.begin() + at + frames);
    std::vector<float> right(input.right.begin() + at, input.right.begin() + at + frames);
    float* in[2] = {left.data(), right.data()};
    // The output is written in place, so successive blocks fill one continuous signal.
    float* out[2] = {output.left.data() + at, output.right.data() + at};
    effect->processReplacing(effect, in, out, static_cast<VstInt32>(frames));
}

testhost::Stereo<float> silenceThenMusic(std::size_t silentFrames, std::size_t musicFrames)
{
    const testhost::Stereo<float> music = testhost::musicLike(musicFrames);
    testhost::Stereo<float> signal(silentFrames);
    signal.left.insert(signal.left.end(), music.left.begin(), music.left.end());
    signal.right.insert(signal.right.end(), music.right.begin(), music.right.end());
    return signal;
}

long firstDifference(const testhost::Stereo<float>& a, const testhost::Stereo<float>& b)
{
    if (a.frames() != b.frames()) {
        // Signals of unequal length count as differing from the first frame, so a check for -1
        // fails.
        return 0;
    }
    for (std::size_t i = 0; i < a.frames(); ++i) {
        // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, which == would not.
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void onAnotherThread(const std::function<void()>& work)
{
    std::thread thread(work);
    // Joining makes the work's writes visible to the caller and keeps references captured by the
    // work valid while it runs.
    thread.join();
}

}  // namespace replay
