// The view's pixels as a PNG file, for screenshots and the snapshot tool:
// 8-bit RGB, each row after the first as its difference from the one above,
// deflated by runs, no library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/editor.h"

std::vector<std::uint8_t> encodePng(const PixelBuffer& pixels);
// The CRC-32 that PNG's chunks carry, continued from `crc` over more bytes.
std::uint32_t crc32Of(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
// False when the file cannot be written.
bool writePng(const PixelBuffer& pixels, const char* path);
