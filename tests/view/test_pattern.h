// A picture that shows a blit's faults: every pixel differs from its
// neighbours in each channel, so swapped channels, flipped rows or an
// offset rectangle all change what the window shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// `under` with the rectangle `part` of `over` put on it (clipped to both).
inline std::vector<std::uint32_t> overlaid(const PixelBuffer& under, const PixelBuffer& over, Rect part)
{
    std::vector<std::uint32_t> result = under.pixels;
    for (int y = part.y; y < part.y + part.height && y < under.height; ++y) {
        for (int x = part.x; x < part.x + part.width && x < under.width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(under.width) + static_cast<size_t>(x);
            result[i] = over.pixels[i];
        }
    }
    return result;
}
