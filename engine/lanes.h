// Two doubles in one vector register, lane 0 for the left channel and lane 1
// for the right, so that one channel stage computes both channels at once.
// Every lane operation is the scalar IEEE operation on that lane, so each
// channel gets the bits that scalar code would give it, on every platform.
//
// The platform's implementation, chosen here and nowhere else, gives:
//   Lanes: of(left, right), both(x), load(p), storeTo(p), left(), right();
//   + - * and abs; the ordered comparisons > >= <=, false in a lane holding
//     a NaN, giving a LaneMask; & on masks, any(m), all(m), select(m, a, b) = m ? a : b;
//   maxOf(a, b), minOf(a, b): std::fmax and std::fmin per lane, for a bound b
//     that is neither zero nor NaN and an a that is no signaling NaN
//     (arithmetic never gives one). Then nothing is left to the library's
//     choice: zeros of both signs cannot meet, and a NaN a gives b;
//   roundedToFloat(y): each lane rounded to float (to nearest) and widened back;
//   binadeTimes2To63(f): for a normal double f, the power of two at the
//     bottom of its binade times 2^63 (its biased exponent plus 63);
//   storeAsFloats(y, left, right): each lane rounded to float, to *left and *right;
//   NoiseLanes: both channels' xorshift states, of(left, right), left(),
//     right(); ^, shiftedLeft<k>(n), shiftedRight<k>(n) (logical) on each
//     32-bit lane; valueOf(n), each state as a double, exactly.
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

// nextNoise (engine/engine.h) on each lane.
inline NoiseLanes nextNoise(NoiseLanes n)
{
    n = n ^ shiftedLeft<13>(n);
    n = n ^ shiftedRight<17>(n);
    return n ^ shiftedLeft<5>(n);
}
