// The library's entry point: the only symbol it exports.
#include <cstdint>

#include "lv2/instance.h"

// Discovery thread: index 0 is Lumpet, 1 Lumpet Key, any other none.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    return lv2PluginDescriptor(index);
}
