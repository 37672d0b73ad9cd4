// The LV2 edition's plug-in: one instance binds the seven control ports, the
// four audio ports and the engine, through the descriptor's functions.
#pragma once

#include <lv2/core/lv2.h>

// The descriptor of urn:hollowmere:lumpet, the library's only plug-in.
const LV2_Descriptor& lumpetDescriptor();
