// A library lumpet-render must refuse. With WITH_ENTRY_POINT: a well-formed
// VST 2.4 effect with CHANNELS inputs and outputs (one unless defined), which
// is not Lumpet. Without: no entry point at all.
#include "vst2/interface/aeffect.h"

namespace {

VstIntPtr dispatch(AEffect* /*effect*/, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == effClose ? 1 : 0;
}

void processNothing(AEffect*, float**, float**, VstInt32) {}
void setNothing(AEffect*, VstInt32, float) {}
float getNothing(AEffect*, VstInt32)
{
    return 0.0f;
}

}  // namespace

#ifdef WITH_ENTRY_POINT
#ifndef CHANNELS
#define CHANNELS 1
#endif
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    static AEffect effect{};
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatch;
    effect.process = processNothing;
    effect.setParameter = setNothing;
    effect.getParameter = getNothing;
    effect.numInputs = CHANNELS;
    effect.numOutputs = CHANNELS;
    effect.flags = effFlagsCanReplacing;
    effect.processReplacing = processNothing;
    return &effect;
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* notAnEntryPoint()
{
    static AEffect effect{};
    effect.dispatcher = dispatch;
    effect.process = processNothing;
    effect.setParameter = setNothing;
    effect.getParameter = getNothing;
    return &effect;
}
#endif
