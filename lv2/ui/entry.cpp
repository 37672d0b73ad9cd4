// The UI module's entry point: the only symbol it exports.
#include <cstdint>

#include "lv2/ui/descriptor.h"

// Discovery: index 0 is Lumpet's UI, 1 Lumpet Key's, any other none.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
    return lv2UiDescriptor(index);
}
