// The display text of a parameter value: up to 8 ASCII characters.
#pragma once

#include <cstddef>

constexpr std::size_t kDisplayTextSize = 9;  // 8 characters and a zero

// Writes the value's text and a terminating zero into `text`: "Huge!" beyond
// the display range, else the integer digits, the point and as many fraction
// digits as fit in 8 characters, cut off and never rounded.
void formatDisplayText(float value, char (&text)[kDisplayTextSize]);
