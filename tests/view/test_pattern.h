// A picture that shows a blit's faults: every pixel differs from its
// neighbours in each channel, so swapped channels, flipped rows or an
// offset rectangle all change what the window shows.
#pragma once

#include <cstdint>

#include "view/editor.h"

inline PixelBuffer pattern(Size size, std::uint32_t seed)
{
    PixelBuffer buffer;
    buffer.width = size.width;
    buffer.height = size.height;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            buffer.pixels.push_back(((static_cast<std::uint32_t>(x) * 7u + seed) & 0xffu) << 16 |
                                    ((static_cast<std::uint32_t>(y) * 3u) & 0xffu) << 8 | ((x ^ y) & 0xff));
        }
    }
    return buffer;
}
