// Two doubles in one SSE2 register, lane 0 for the left channel and lane 1
// for the right, so that one channel stage computes both channels at once.
// Every lane operation is the scalar IEEE operation on that lane, so each
// channel gets the bits that scalar code would give it.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

struct Lanes {
    __m128d v;

    static Lanes of(double left, double right) { return {_mm_set_pd(right, left)}; }
    static Lanes both(double x) { return {_mm_set1_pd(x)}; }
    static Lanes load(const double* p) { return {_mm_loadu_pd(p)}; }
    void storeTo(double* p) const { _mm_storeu_pd(p, v); }
    double left() const { return _mm_cvtsd_f64(v); }
    double right() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
};

// All ones in a lane where a comparison holds.
struct LaneMask {
    __m128d bits;
};

inline Lanes operator+(Lanes a, Lanes b) { return {_mm_add_pd(a.v, b.v)}; }
inline Lanes operator-(Lanes a, Lanes b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Lanes abs(Lanes a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }

// Ordered comparisons: false in a lane holding a NaN.
inline LaneMask operator>(Lanes a, Lanes b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline LaneMask operator>=(Lanes a, Lanes b) { return {_mm_cmpge_pd(a.v, b.v)}; }
inline LaneMask operator<=(Lanes a, Lanes b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline LaneMask operator&(LaneMask a, LaneMask b) { return {_mm_and_pd(a.bits, b.bits)}; }
inline bool any(LaneMask m) { return _mm_movemask_pd(m.bits) != 0; }

// Per lane: m ? a : b.
inline Lanes select(LaneMask m, Lanes a, Lanes b)
{
    return {_mm_or_pd(_mm_and_pd(m.bits, a.v), _mm_andnot_pd(m.bits, b.v))};
}

// std::fmax(a, b) per lane, for a bound b that is neither zero nor NaN and
// an a that is no signaling NaN (arithmetic never gives one). Then nothing
// is left to the library's choice: zeros of both signs cannot meet, and a
// NaN a gives b, as maxpd does with its second operand.
inline Lanes maxOf(Lanes a, Lanes b)
{
    return {_mm_max_pd(a.v, b.v)};
}

// std::fmin(a, b) per lane, on the same terms.
inline Lanes minOf(Lanes a, Lanes b)
{
    return {_mm_min_pd(a.v, b.v)};
}

// std::fmax per lane from the library itself, for any operands.
inline Lanes libraryMax(Lanes a, Lanes b)
{
    return Lanes::of(std::fmax(a.left(), b.left()), std::fmax(a.right(), b.right()));
}

// Both channels' xorshift states, in the two low 32-bit lanes.
struct NoiseLanes {
    __m128i s;

    static NoiseLanes of(std::uint32_t left, std::uint32_t right)
    {
        return {_mm_set_epi32(0, 0, static_cast<int>(right), static_cast<int>(left))};
    }
    std::uint32_t left() const { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s)); }
    std::uint32_t right() const
    {
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 4)));
    }
};

// nextNoise on each lane.
inline NoiseLanes nextNoise(NoiseLanes n)
{
    __m128i s = n.s;
    s = _mm_xor_si128(s, _mm_slli_epi32(s, 13));
    s = _mm_xor_si128(s, _mm_srli_epi32(s, 17));
    s = _mm_xor_si128(s, _mm_slli_epi32(s, 5));
    return {s};
}

// Each state as a double, exactly: 2^52 + s is a double whose low 32 bits
// are s, from which 2^52 is taken again.
inline Lanes valueOf(NoiseLanes n)
{
    const __m128i twoTo52 = _mm_set1_epi32(0x43300000);
    return Lanes{_mm_castsi128_pd(_mm_unpacklo_epi32(n.s, twoTo52))} - Lanes::both(4503599627370496.0);
}
