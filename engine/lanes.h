// Two doubles in one vector register, lane 0 for the left channel and lane 1
// for the right, so that one channel stage computes both channels at once.
// Every lane operation is the scalar IEEE operation on that lane, so each
// channel gets the bits that scalar code would give it, on every platform.
//
// The platform's implementation, chosen here and nowhere else, gives:
//   Lanes (of, both, load, storeTo, left, right), LaneMask;
//   + - * abs, the ordered comparisons > >= <=, & on masks, any, select;
//   maxOf, minOf: fmax and fmin for a bound that is neither zero nor NaN;
//   roundedToFloat, binadeTimes2To63, storeAsFloats: the dither's float steps;
//   NoiseLanes (of, left, right), nextNoise, valueOf: both noise generators.
#pragma once

#if defined(__SSE2__)
#include "engine/lanes_sse2.h"
#elif defined(__aarch64__)
#include "engine/lanes_neon.h"
#else
#error "no lane implementation for this processor (SSE2 or aarch64 NEON)"
#endif

#include <cmath>

// std::fmax per lane from the library itself, for any operands.
inline Lanes libraryMax(Lanes a, Lanes b)
{
    return Lanes::of(std::fmax(a.left(), b.left()), std::fmax(a.right(), b.right()));
}
