// The dither's power of two without frexp and ldexp, giving their result bit
// for bit. A call would force the frame loop's live values out of the
// registers (every vector register is caller-saved).
#pragma once

#include <cfloat>

#include "engine/lanes.h"

// 2^(e + 62) per lane, where e is the exponent that std::frexp reports for y
// rounded to float and widened back: f = m x 2^e with 0.5 <= m < 1, and
// e = 0 for zero, infinity and NaN, as the library reports it there. The
// exponent is the rounded value's, so a y that rounds up to a power of two
// takes the higher one. A widened float that is neither zero nor infinite
// nor NaN is a normal double, float subnormals included, so its biased
// exponent E gives e = E - 1022, and 2^(e + 62) has the biased exponent E + 63.
inline Lanes ditherScale(Lanes y)
{
    const Lanes rounded = roundedToFloat(y);
    const Lanes magnitude = abs(rounded);
    const LaneMask normal = (magnitude > Lanes::both(0.0)) & (magnitude <= Lanes::both(DBL_MAX));
    return select(normal, binadeTimes2To63(rounded), Lanes::both(4611686018427387904.0));  // 2^62
}
