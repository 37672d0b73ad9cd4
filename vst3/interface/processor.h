// The VST3 binary interface, part four: audio processing, and the host's
// queues of parameter changes that come with each block.
#pragma once

#include <cstddef>

#include "vst3/interface/base.h"

namespace vst3 {

// The size named in symbolicSampleSize picks the union member of AudioBusBuffers: process() reads
// channelBuffers32 for 0 and channelBuffers64 for 1, and takes any other value as a block without
// usable buffers.
constexpr std::int32_t kSample32 = 0;
constexpr std::int32_t kSample64 = 1;
constexpr std::int32_t kRealtime = 0;
constexpr std::int32_t kOffline = 2;
// A mask with one bit per speaker, 1 | 2 = 3. setBusArrangements compares the whole mask, so mono
// or a wider layout is refused.
constexpr SpeakerArrangement kStereo = 3;  // left | right
constexpr std::uint32_t kNoTail = 0;
constexpr std::uint32_t kInfiniteTail = 0xFFFFFFFFu;

// Shared memory layout with the host: the order and width of the fields are fixed, here and in the
// structs below.
struct ProcessSetup {
    std::int32_t processMode;
    std::int32_t symbolicSampleSize;
    std::int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    std::int32_t numChannels;
    // One bit per channel, set when that channel is silent. process() clears the output's before
    // it renders, so that the host does not take the new sound for silence.
    std::uint64_t silenceFlags;
    // Both pointers occupy the same storage and nothing in the struct tells which is meant; the
    // caller must go by symbolicSampleSize.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

class IParameterChanges;

struct ProcessData {
    std::int32_t processMode;
    std::int32_t symbolicSampleSize;
    // May be 0, when a host only delivers parameter changes; process() then applies the points and
    // touches no buffer.
    std::int32_t numSamples;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    void* inputEvents;   // IEventList: no event buses here
    void* outputEvents;
    void* processContext;  // ProcessContext: none required
};

// The i386 Linux ABI aligns double and uint64 to 4 inside a struct; Windows
// and the 64-bit ABIs to 8.
#if defined(__i386__) && !defined(_WIN32)
static_assert(offsetof(ProcessSetup, sampleRate) == 12 && sizeof(ProcessSetup) == 20, "layout");
// 4 bytes of numChannels, 8 of flags without padding and a 4-byte pointer: 16.
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 12 && sizeof(AudioBusBuffers) == 16,
              "layout");
#else
// Three int32 end at 12; 4 bytes of padding put the double at 16, and it ends at 24.
static_assert(offsetof(ProcessSetup, sampleRate) == 16 && sizeof(ProcessSetup) == 24, "layout");
// Also holds with 4-byte pointers: the union then ends at 20, and the 8-byte alignment of
// silenceFlags rounds the size up to 24.
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16 &&
                  sizeof(AudioBusBuffers) == 24,
              "layout");
#endif
// Five int32 end at 20. With 8-byte pointers, padding to 24 and seven pointers give 80; with
// 4-byte ones, 20 + 28 = 48.
static_assert(offsetof(ProcessData, inputs) == (sizeof(void*) == 8 ? 24 : 20) &&
                  sizeof(ProcessData) == (sizeof(void*) == 8 ? 80 : 48),
              "layout");

// The host and the plug-in call each other by vtable slot, so the order of the virtual methods is
// part of the interface: moving or inserting one would make calls land in the wrong method.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID LUMPET_VST3_CALL getParameterId() = 0;
    virtual std::int32_t LUMPET_VST3_CALL getPointCount() = 0;
    virtual tresult LUMPET_VST3_CALL getPoint(std::int32_t index, std::int32_t& sampleOffset,
                                              ParamValue& value) = 0;
    virtual tresult LUMPET_VST3_CALL addPoint(std::int32_t sampleOffset, ParamValue value,
                                              std::int32_t& index) = 0;

protected:
    // Protected and not virtual: it adds no vtable slot, and nobody can delete through the
    // interface; lifetime goes through release().
    ~IParamValueQueue() = default;
};
constexpr Uid kIParamValueQueueIid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

class IParameterChanges : public FUnknown {
public:
    virtual std::int32_t LUMPET_VST3_CALL getParameterCount() = 0;
    // The index is a position in this list, not a parameter id; the id comes from the queue
    // itself. Callers must expect null.
    virtual IParamValueQueue* LUMPET_VST3_CALL getParameterData(std::int32_t index) = 0;
    virtual IParamValueQueue* LUMPET_VST3_CALL addParameterData(const ParamID& id,
                                                                std::int32_t& index) = 0;

protected:
    ~IParameterChanges() = default;
};
constexpr Uid kIParameterChangesIid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

class IAudioProcessor : public FUnknown {
public:
    virtual tresult LUMPET_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, std::int32_t numIns,
                                                        SpeakerArrangement* outputs,
                                                        std::int32_t numOuts) = 0;
    virtual tresult LUMPET_VST3_CALL getBusArrangement(std::int32_t direction, std::int32_t index,
                                                       SpeakerArrangement& arrangement) = 0;
    virtual tresult LUMPET_VST3_CALL canProcessSampleSize(std::int32_t symbolicSampleSize) = 0;
    virtual std::uint32_t LUMPET_VST3_CALL getLatencySamples() = 0;
    virtual tresult LUMPET_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult LUMPET_VST3_CALL setProcessing(TBool state) = 0;
    virtual tresult LUMPET_VST3_CALL process(ProcessData& data) = 0;
    virtual std::uint32_t LUMPET_VST3_CALL getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};
// LumpetVst3::queryInterface matches the host's request against this value; with one digit changed
// the host would get kNoInterface.
constexpr Uid kIAudioProcessorIid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

class IProcessContextRequirements : public FUnknown {
public:
    // LumpetVst3 answers 0, so its process() must not rely on processContext.
    virtual std::uint32_t LUMPET_VST3_CALL getProcessContextRequirements() = 0;

protected:
    ~IProcessContextRequirements() = default;
};
constexpr Uid kIProcessContextRequirementsIid =
    makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

}  // namespace vst3
