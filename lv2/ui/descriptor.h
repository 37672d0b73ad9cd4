// The LV2 edition's UI module (ui:X11UI): the view in the host's window,
// talking to the plug-in through its ports only.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

// The UI of the plug-in at `index` of the bundle's table; null past its end.
const LV2UI_Descriptor* lv2UiDescriptor(std::uint32_t index);
