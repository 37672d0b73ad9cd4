// The dither's power of two without frexp and ldexp, giving their result bit
// for bit. A call would force the frame loop's live values out of the
// registers (every vector register is caller-saved).
#pragma once

#include <cstdint>
#include <cstring>

// 2^(e + 62), where e is the exponent that std::frexp reports for y rounded
// to float and widened back: f = m x 2^e with 0.5 <= m < 1, and e = 0 for
// zero, infinity and NaN, as the library reports it there. The exponent is
// the rounded value's, so a y that rounds up to a power of two takes the
// higher one. A widened float that is neither zero nor infinite nor NaN is a
// normal double, float subnormals included, so its biased exponent E gives
// e = E - 1022, and 2^(e + 62) has the biased exponent E + 63.
inline double ditherScale(double y)
{
    const double rounded = static_cast<float>(y);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &rounded, sizeof bits);
    const std::uint64_t biased = (bits >> 52) & 0x7ff;
    const std::uint64_t scaleBiased = (biased == 0 || biased == 0x7ff) ? 1023 + 62 : biased + 63;
    const std::uint64_t scaleBits = scaleBiased << 52;
    double scale = 0.0;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return scale;
}
