// The library's entry points: the only symbols it exports.
#include "vst2/lumpet.h"

// Host thread loading the plug-in: asks the host's version, makes one instance.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(
    audioMasterCallback audioMaster)
{
    // A version of 0 means there is no host; any other answer is one (some say 2).
    if (audioMaster == nullptr ||
        audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

#ifndef _WIN32
// Older hosts look for `main`: the same function under a second name. On
// Windows the module-definition file (exports.def) gives that name instead.
extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) AEffect* vstMainAlias(
    audioMasterCallback audioMaster) __asm__("main");
#endif

// The Windows load notification (DllMain) belongs to the Windows build only
// and sits in its own file beside this one.
