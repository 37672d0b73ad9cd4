// The effect class: one object per effect instance, binding the parameters,
// the state chunk and the engine to the host's interface.
#pragma once

#include <cstddef>

#include "engine/engine.h"
#include "params/chunk.h"
#include "params/parameters.h"
#include "vst2/capabilities.h"
#include "vst2/interface/audioeffectx.h"

constexpr VstInt32 kLumpetUniqueID = 0x6C756D70;  // 'lump'

class Lumpet : public AudioEffectX {
public:
    explicit Lumpet(audioMasterCallback audioMaster);
    ~Lumpet() override;

    // Storage from malloc, null when there is none: the plug-in throws no
    // exceptions, so a failed allocation must not either.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* storage) noexcept;

    // False when the capability set could not be built.
    bool isComplete() const { return complete; }

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs,
                                VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstPlugCategory getPlugCategory() override;

private:
    char programName[kVstMaxProgNameLen + 1];
    CapabilitySet canDoSet;
    ParameterValues values;
    EngineState engine;
    unsigned char chunk[kChunkSize];  // handed to the host by getChunk; lives with the instance
    bool complete;
};

// Makes one instance, or null when it cannot be made.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
