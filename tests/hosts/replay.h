// Replays what real hosts send a plug-in: a host callback that answers as a
// given host does, and tables of calls with the answer each one must get.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"
#include "vst2/interface/aeffect.h"

namespace replay {

// How the replaying host answers the plug-in's callbacks.
struct HostHabits {
    VstIntPtr version = kVstVersion;  // qtractor answers 2
    float sampleRate = 44100.0f;
    VstIntPtr blockSize = 1024;
    // qtractor answers audioMasterGetSampleRate and audioMasterGetBlockSize by
    // first sending effSetSampleRate and effSetBlockSize to the plug-in.
    bool reentersOnQueries = false;
};

// One callback the plug-in made.
struct Callback {
    AEffect* effect;
    VstInt32 opcode;
};

// The process's one replaying host; set() also forgets what it saw.
void setHost(const HostHabits& habits);
const std::vector<Callback>& callbacks();
// The plug-in asks its host for the version from the entry point, before it
// has a record, and for nothing else: so no host habit of answering a query
// by calling back into the dispatcher can ever loop.
void expectOnlyTheVersionAsked();
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                       void* ptr, float opt);

// Calls the entry point with the replaying host, after seeding the C library's
// generator: instances made after the same seed get the same noise seeds, so
// their outputs can be compared bit for bit. Null if the plug-in gave none.
AEffect* create(unsigned seed);
// An instance of the shared test host (which asks nothing), after the same seeding.
AEffect* createPlain(unsigned seed);

// One call of a recorded sequence and the answer it must get.
struct Step {
    enum Kind {
        Dispatch,      // opcode, index, value, opt; no pointer
        TextIn,        // the text goes in through ptr (canDo, program name)
        TextOut,       // ptr is a host buffer; the answer's text must equal `text`
        Untouched,     // ptr is a host buffer that the plug-in must leave alone
        SetParameter,  // index, number
        GetParameter,  // index; must read `number`
        GetChunk,      // index; the chunk must hold the current values; kept
        SetChunk,      // index; hands back the chunk kept by the last GetChunk
    };
    Kind kind = Dispatch;
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    std::string text;
    VstIntPtr answer = 0;
    float number = 0.0f;
};

Step dispatch(VstInt32 opcode, VstIntPtr answer, VstInt32 index = 0, VstIntPtr value = 0,
              float opt = 0.0f);
Step canDo(const char* text, VstIntPtr answer);
Step textOut(VstInt32 opcode, const char* text, VstIntPtr answer, VstInt32 index = 0);
Step untouched(VstInt32 opcode, VstInt32 index, VstIntPtr answer);
Step setParameter(VstInt32 index, float value);
Step getParameter(VstInt32 index, float expected);
Step getChunk(VstInt32 index);
Step setChunk(VstInt32 index);
using Sequence = std::vector<Step>;
Sequence operator+(Sequence a, const Sequence& b);

// Plays the steps on one instance and checks every answer; an effClose step
// closes the instance through `effect`. The chunk kept by GetChunk lives in
// the player, so a save and a restore may be played on different instances.
class Player {
public:
    void play(testhost::Effect& effect, const Sequence& steps);
    const std::vector<unsigned char>& savedChunk() const { return chunk_; }

private:
    std::vector<unsigned char> chunk_;
};

// Runs `frames` frames from `at` on, from `input` into `output`, as one block
// on the 32-bit path, with distinct input and output buffers.
void processBlock(AEffect* effect, const testhost::Stereo<float>& input,
                  testhost::Stereo<float>& output, std::size_t at, std::size_t frames);
void processBlock(testhost::Effect& effect, const testhost::Stereo<float>& input,
                  testhost::Stereo<float>& output, std::size_t at, std::size_t frames);

// Silence, then the test host's music-like signal.
testhost::Stereo<float> silenceThenMusic(std::size_t silentFrames, std::size_t musicFrames);

// The first frame at which the two differ in any bit of either channel, or -1.
long firstDifference(const testhost::Stereo<float>& a, const testhost::Stereo<float>& b);

// Runs `work` on a thread of its own and waits for it: a host's pool hands
// consecutive blocks to whichever realtime thread is free.
void onAnotherThread(const std::function<void()>& work);

// The parameters' names and defaults as a host reads them.
extern const char* const kParameterNames[7];
extern const float kParameterDefaults[7];
// A setting under which the envelope moves cutoff and resonance and the
// sample rate matters (at the defaults neither does), output at its default.
extern const float kMovingValues[7];

// setParameter for each of the seven, in index order.
Sequence setAll(const float (&values)[7]);
// The same, straight through the record.
void giveValues(testhost::Effect& effect, const float (&values)[7]);

}  // namespace replay
