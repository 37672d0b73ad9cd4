// One fixed moment of the view, the same on every build: settings, four
// seconds of meter points from a made-up envelope (a plucked note twice a
// second), at a scale. The snapshot tool draws it; the tests compare it.
#pragma once

#include <cstdint>

#include "view/editor.h"

// The settings and the points, fed to a new editor; then one render.
void showFixedState(Editor& editor);

// A checksum of the pixels (CRC-32 of their R, G, B bytes, rows top to bottom).
std::uint32_t pixelChecksum(const PixelBuffer& pixels);
