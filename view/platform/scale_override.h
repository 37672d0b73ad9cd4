// The scale a window system suggests, and the override that tests (and users
// whose desktop reports nonsense) set with LUMPET_VIEW_SCALE.
#pragma once

#include <cstdlib>

// A factor the view can be drawn at: 50 % to 400 %.
inline bool usableScale(double scale) { return scale >= 0.5 && scale <= 4.0; }

// LUMPET_VIEW_SCALE when it holds a usable factor, else 0.
inline double scaleOverride()
{
    const char* forced = std::getenv("LUMPET_VIEW_SCALE");
    const double scale = forced ? std::strtod(forced, nullptr) : 0.0;
    return usableScale(scale) ? scale : 0.0;
}
