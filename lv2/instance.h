// The LV2 edition's plug-ins: one instance binds the ports of its plug-in
// (the seven controls, the audio, Lumpet Key's key) and the engine, through
// the descriptor's functions.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

// The descriptor of the plug-in at this index of the table (lv2/ports.h);
// null past the last.
const LV2_Descriptor* lv2PluginDescriptor(std::uint32_t index);
