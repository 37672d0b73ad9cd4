#include "vst2/lumpet.h"

#include <cstdlib>

#include "common/hosttext.h"
#include "common/x87_guard.h"
#include "params/display.h"
#include "version/version.h"

namespace {

// A seed of 2^32 minus a positive rand(); rand() is never reseeded here, so
// instances draw consecutive values of the process's generator.
std::uint32_t drawSeed()
{
    std::uint32_t seed = 1;
    while (seed < 16386u) {
        seed = static_cast<std::uint32_t>(std::rand()) * 4294967295u;
    }
    return seed;
}

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    Lumpet* instance = new Lumpet(audioMaster);
    if (instance != nullptr && !instance->isComplete()) {
        delete instance;  // releases whatever the constructor did build
        instance = nullptr;
    }
    return instance;
}

void* Lumpet::operator new(std::size_t size) noexcept
{
    return std::malloc(size);
}

void Lumpet::operator delete(void* storage) noexcept
{
    std::free(storage);
}

// Host thread that calls the entry point.
Lumpet::Lumpet(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParameters),
      programName{},
      values(defaultParameterValues()),
      chunk{},
      complete(false)
{
    const std::uint32_t seedLeft = drawSeed();  // left is drawn before right
    const std::uint32_t seedRight = drawSeed();
    engine = initialEngineState(seedLeft, seedRight);

    complete = canDoSet.insert("plugAsChannelInsert") && canDoSet.insert("plugAsSend") &&
               canDoSet.insert("x2in2out");

    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kLumpetUniqueID);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    copyHostText(programName, "Default", kVstMaxProgNameLen);
}

// Thread that sends effClose; the capability set frees its own strings.
Lumpet::~Lumpet() = default;

// Audio thread: no allocation, lock or system call.
void Lumpet::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    const X87ControlGuard knownPrecision;  // the host's setting is back on return
    processBlock(engine, values, engineSampleRate(getSampleRate()), inputs, outputs,
                 sampleFrames);
}

// Audio thread: no allocation, lock or system call.
void Lumpet::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    const X87ControlGuard knownPrecision;  // the host's setting is back on return
    processBlock(engine, values, engineSampleRate(getSampleRate()), inputs, outputs,
                 sampleFrames);
}

// Any thread, also while audio runs: one plain store.
void Lumpet::setParameter(VstInt32 index, float value)
{
    setParameterValue(values, index, value);
}

// Any thread, also while audio runs: one plain load.
float Lumpet::getParameter(VstInt32 index)
{
    return getParameterValue(values, index);
}

// Host thread; a null text changes nothing.
void Lumpet::setProgramName(char* name)
{
    if (name != nullptr) {
        copyHostText(programName, name, kVstMaxProgNameLen);
    }
}

void Lumpet::getProgramName(char* name)
{
    copyHostText(name, programName, kVstMaxProgNameLen);
}

// The text operations write nothing for an index out of range.
void Lumpet::getParameterLabel(VstInt32 index, char* label)
{
    if (isParameterIndex(index)) {
        copyHostText(label, "", kVstMaxParamStrLen);
    }
}

void Lumpet::getParameterDisplay(VstInt32 index, char* text)
{
    if (isParameterIndex(index)) {
        char display[kDisplayTextSize];
        formatDisplayText(values.*kParameterTable[index].field, display);
        copyHostText(text, display, kVstMaxParamStrLen);
    }
}

void Lumpet::getParameterName(VstInt32 index, char* text)
{
    if (isParameterIndex(index)) {
        copyHostText(text, kParameterTable[index].name, kVstMaxParamStrLen);
    }
}

// Host thread, also while audio runs; fills the instance's own buffer.
VstInt32 Lumpet::getChunk(void** data, bool /*isPreset*/)
{
    if (data == nullptr) {
        return 0;
    }
    saveChunk(values, chunk);
    *data = chunk;
    return kChunkSize;
}

// Host thread, also while audio runs; a short or missing chunk changes nothing.
VstInt32 Lumpet::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/)
{
    if (data != nullptr && byteSize >= kChunkSize) {
        loadChunk(values, static_cast<const unsigned char*>(data));
    }
    return 0;
}

bool Lumpet::getEffectName(char* name)
{
    copyHostText(name, "Lumpet", kVstMaxEffectNameLen);
    return true;
}

bool Lumpet::getVendorString(char* text)
{
    copyHostText(text, "hollowmere", kVstMaxVendorStrLen);
    return true;
}

bool Lumpet::getProductString(char* text)
{
    copyHostText(text, "hollowmere Lumpet", kVstMaxProductStrLen);
    return true;
}

VstInt32 Lumpet::getVendorVersion()
{
    return kVendorVersion;
}

// Host thread; exact, case-sensitive match, never 0.
VstInt32 Lumpet::canDo(char* text)
{
    if (text == nullptr) {
        return -1;
    }
    return canDoSet.contains(text) ? 1 : -1;
}

VstPlugCategory Lumpet::getPlugCategory()
{
    return kPlugCategEffect;
}
