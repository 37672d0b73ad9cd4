#include "vst2/interface/audioeffect.h"

#include <cstdint>

#include "common/hosttext.h"

namespace {

// The host's byte size as the 32-bit size the operation takes. Cutting a
// 64-bit size down to its low bits could turn a negative size into a positive
// one and send the plug-in reading past the host's buffer: a negative size
// stays negative, and one beyond the 32-bit range becomes the largest.
VstInt32 chunkByteSize(VstIntPtr value)
{
    constexpr VstIntPtr kLargest = INT32_MAX;
    if (value < 0) {
        return -1;
    }
    return value >= kLargest ? INT32_MAX : static_cast<VstInt32>(value);
}

AudioEffect* instanceOf(AEffect* effect)
{
    return static_cast<AudioEffect*>(effect->object);
}

extern "C" {

// Any host thread; the instance decides what each opcode may do.
VstIntPtr dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                        void* ptr, float opt)
{
    return instanceOf(effect)->dispatcher(opcode, index, value, ptr, opt);
}

// Audio thread: must not allocate, lock or call the system.
void processEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    instanceOf(effect)->process(inputs, outputs, sampleFrames);
}

// Audio thread: must not allocate, lock or call the system.
void processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                           VstInt32 sampleFrames)
{
    instanceOf(effect)->processReplacing(inputs, outputs, sampleFrames);
}

// Audio thread: must not allocate, lock or call the system.
void processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                 VstInt32 sampleFrames)
{
    instanceOf(effect)->processDoubleReplacing(inputs, outputs, sampleFrames);
}

// Any host thread, also while audio runs: a plain store, nothing else.
void setParameterEntry(AEffect* effect, VstInt32 index, float value)
{
    instanceOf(effect)->setParameter(index, value);
}

// Any host thread, also while audio runs: a plain load, nothing else.
float getParameterEntry(AEffect* effect, VstInt32 index)
{
    return instanceOf(effect)->getParameter(index);
}

}  // extern "C"

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms,
                         VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = 0x3F3F3F3F;  // '????' until the effect sets its own
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

// No editor is ever attached, so there is nothing of the base's own to release.
AudioEffect::~AudioEffect() = default;

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::getProgramName(char* name)
{
    copyHostText(name, "", kVstMaxProgNameLen);
}

void AudioEffect::getParameterLabel(VstInt32 /*index*/, char* label)
{
    copyHostText(label, "", kVstMaxParamStrLen);
}

void AudioEffect::getParameterDisplay(VstInt32 /*index*/, char* text)
{
    copyHostText(text, "", kVstMaxParamStrLen);
}

void AudioEffect::getParameterName(VstInt32 /*index*/, char* text)
{
    copyHostText(text, "", kVstMaxParamStrLen);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        delete this;  // nothing of the instance may be touched after this
        return 1;
    case effSetProgram:
        // A program index names one of numPrograms programs; anything else is dropped.
        if (value >= 0 && value < numPrograms) {
            setProgram(static_cast<VstInt32>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value == 0) {
            suspend();
        } else {
            resume();
        }
        return 0;
    case effGetChunk:
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return setChunk(ptr, chunkByteSize(value), index != 0);
    default:
        return 0;
    }
}
