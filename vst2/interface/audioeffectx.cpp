/*
 * Answers the identity and capability opcodes by calling the matching virtual query, and hands the
 * rest to the base dispatcher, so an effect changes an answer by overriding the query, not the
 * switch.
 */
#include "vst2/interface/audioeffectx.h"

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    switch (opcode) {
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return canDo(static_cast<char*>(ptr));
    case effGetVstVersion:
        return getVstVersion();
    default:
        // Everything else, unknown and negative numbers included, is the base's to answer.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume()
{
    char midi[] = "receiveVstMidiEvent";
    // Compared with 1, not tested for non-zero: Lumpet answers -1 for a text outside its set, and
    // that must not count as yes.
    if (canDo(midi) == 1) {
        callHost(audioMasterWantMidi, 0, 1);
    }
}
