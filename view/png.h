// The view's pixels as a PNG file, for screenshots and the snapshot tool:
// 8-bit RGB, one stored (uncompressed) deflate stream, no library.
#pragma once

#include <cstdint>
#include <vector>

#include "view/editor.h"

std::vector<std::uint8_t> encodePng(const PixelBuffer& pixels);
// False when the file cannot be written.
bool writePng(const PixelBuffer& pixels, const char* path);
