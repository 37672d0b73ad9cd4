// The view's colours, in one place.
#pragma once

#include "view/canvas.h"

namespace palette {
constexpr Colour background = 0x1b1f24;
constexpr Colour panel = 0x0f1317;
constexpr Colour frame = 0x2c333b;
constexpr Colour grid = 0x222930;
constexpr Colour text = 0xd2d8de;
constexpr Colour dimText = 0x7d8792;
constexpr Colour accent = 0xffa641;     // the cutoff, the curve, a knob's value
constexpr Colour accentDim = 0x9a6a35;  // the right channel's curve
constexpr Colour envelope = 0x2f8f86;
constexpr Colour resonance = 0xb084f5;
constexpr Colour knobTrack = 0x343c46;
constexpr Colour knobFace = 0x252b32;
}  // namespace palette
