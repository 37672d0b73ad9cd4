// The module's one factory: it describes the classes (vst3/identity.h) and
// makes their instances.
#pragma once

#include "vst3/interface/factory.h"

// The factory, a static object: references to it count nothing.
vst3::IPluginFactory3& lumpetFactory();
