// The VST 2.4 binary interface: the record a host receives, the entry-point
// and callback types, and the numbers both sides agree on. Shared by the
// plug-in and by our own host programs (tests, renderer).
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

// Declared ahead because the function types below take a pointer to the record, and the record in
// turn holds those function types.
struct AEffect;

extern "C" {
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);
using VstEntryProc = AEffect* (*)(audioMasterCallback host);
}

constexpr VstInt32 kEffectMagic = 0x56737450;  // 'VstP'

// Field order, types and padding are all part of the binary contract. The plug-in fills the record
// in, and the host calls through its function pointers, passing the record back as the first
// argument.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // deprecated accumulating process
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // The AudioEffect constructor stores its own address here, and the entry functions cast it
    // back to reach the instance. It must be set before the host makes its first call through the
    // record.
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Padding that brings the record to its fixed size; a field added before it would move the
    // offsets or the total.
    char future[56];
};

// Hosts are compiled against their own copy of this layout: every offset must hold.
static_assert(offsetof(AEffect, dispatcher) == sizeof(void*), "record layout");
// With 8-byte pointers, magic takes 4 bytes and 4 of padding, then four pointers end at 40; with
// 4-byte pointers, 4 + 16 = 20.
static_assert(offsetof(AEffect, numPrograms) == 5 * sizeof(void*), "record layout");
// The five 32-bit fields end at 60 in the 64-bit layout, and 4 bytes of padding align the next
// field to 64; the 32-bit layout needs none.
static_assert(offsetof(AEffect, resvd1) == (sizeof(void*) == 8 ? 64 : 40), "record layout");
static_assert(offsetof(AEffect, ioRatio) == (sizeof(void*) == 8 ? 92 : 60), "record layout");
static_assert(offsetof(AEffect, uniqueID) == (sizeof(void*) == 8 ? 112 : 72), "record layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == (sizeof(void*) == 8 ? 128 : 84),
              "record layout");
// The 56 spare bytes start at 136 or 88, which gives 192 or 144.
static_assert(sizeof(AEffect) == (sizeof(void*) == 8 ? 192 : 144), "record layout");

// Each value is a single bit, so flags combine with | and are cleared with & ~, as
// AudioEffect::setFlag does.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1,
    effFlagsCanReplacing = 0x10,
    effFlagsProgramChunks = 0x20,
    effFlagsIsSynth = 0x100,
    effFlagsNoSoundInStop = 0x200,
    effFlagsCanDoubleReplacing = 0x1000,
};

enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
};

// Text limits; the host's buffer holds one more byte for the terminator.
constexpr int kVstMaxProgNameLen = 24;
// copyHostText with this limit writes 9 bytes, zeros included, however short the text is.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// Plug-in dispatcher opcodes.
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    // The base dispatcher deletes the instance here, so the host must not use the record
    // afterwards.
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    // The rate travels in opt, while the block size below travels in value.
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    // A value of 0 suspends the effect and any other value resumes it.
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    // Here ptr is the address of a pointer that the plug-in sets to its data; for effSetChunk it
    // is the data itself, with the byte size in value.
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host callback opcodes.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    // VSTPluginMain asks this with a null effect, since no record exists yet, and makes no
    // instance if the answer is 0.
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterCanDo = 37,
};

constexpr VstInt32 kVstVersion = 2400;
