// Inline forms of the library calls of the frame loop that give the library's
// results bit for bit. A call would force the loop's live values out of the
// registers (every vector register is caller-saved).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// std::fmax(a, b). When a and b are ordered and a != -b they are not both
// zero, so the larger one is the answer (equal ones are the same number).
// NaN operands and zeros of either sign, whose order the libraries decide
// (differently on x86-64 and i386), are left to the library; that branch
// is rarely taken.
inline double maxOf(double a, double b)
{
    if (!std::islessgreater(a, -b)) {
        return std::fmax(a, b);
    }
    return a > b ? a : b;
}

// std::fmin(a, b), on the same terms.
inline double minOf(double a, double b)
{
    if (!std::islessgreater(a, -b)) {
        return std::fmin(a, b);
    }
    return a < b ? a : b;
}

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
