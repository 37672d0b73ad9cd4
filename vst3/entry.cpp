// The module's entry points: the only symbols it exports.
#include "vst3/factory.h"

// Host thread loading the module: the factory.
extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* LUMPET_VST3_CALL GetPluginFactory()
{
    return &lumpetFactory();
}

#ifdef _WIN32
// Called, when present, after loading and before unloading: nothing to do.
extern "C" __attribute__((visibility("default"))) bool LUMPET_VST3_CALL InitDll()
{
    return true;
}

extern "C" __attribute__((visibility("default"))) bool LUMPET_VST3_CALL ExitDll()
{
    return true;
}
#else
// Hosts refuse a module without these two, or whose ModuleEntry answers false.
extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void* /*handle*/)
{
    return true;
}

extern "C" __attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}
#endif
