// The lanes in SSE2 registers (x86-64, and 32-bit x86 built with -msse2).
// Included through engine/lanes.h only.
#pragma once

#include <emmintrin.h>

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

// All ones in a lane where the comparison holds.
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
inline bool all(LaneMask m) { return _mm_movemask_pd(m.bits) == 3; }

// Per lane: m ? a : b.
inline Lanes select(LaneMask m, Lanes a, Lanes b)
{
    return {_mm_or_pd(_mm_and_pd(m.bits, a.v), _mm_andnot_pd(m.bits, b.v))};
}

// maxpd and minpd give their second operand when either is NaN: the bound.
inline Lanes maxOf(Lanes a, Lanes b) { return {_mm_max_pd(a.v, b.v)}; }
inline Lanes minOf(Lanes a, Lanes b) { return {_mm_min_pd(a.v, b.v)}; }

// The conversions round as MXCSR says: to nearest, by default.
inline Lanes roundedToFloat(Lanes y) { return {_mm_cvtps_pd(_mm_cvtpd_ps(y.v))}; }

inline void storeAsFloats(Lanes y, float* left, float* right)
{
    const __m128 rounded = _mm_cvtpd_ps(y.v);
    _mm_store_ss(left, rounded);
    _mm_store_ss(right, _mm_shuffle_ps(rounded, rounded, 1));
}

inline Lanes binadeTimes2To63(Lanes f)
{
    const __m128i exponent = _mm_and_si128(_mm_castpd_si128(f.v), _mm_set1_epi64x(0x7ff0000000000000));
    return {_mm_castsi128_pd(_mm_add_epi64(exponent, _mm_set1_epi64x(63LL << 52)))};
}

// The states in the two low 32-bit lanes.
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

inline NoiseLanes operator^(NoiseLanes a, NoiseLanes b) { return {_mm_xor_si128(a.s, b.s)}; }
template <int k>
NoiseLanes shiftedLeft(NoiseLanes n) { return {_mm_slli_epi32(n.s, k)}; }
template <int k>
NoiseLanes shiftedRight(NoiseLanes n) { return {_mm_srli_epi32(n.s, k)}; }

// 2^52 + s is a double whose low 32 bits are s, from which 2^52 is taken again.
inline Lanes valueOf(NoiseLanes n)
{
    const __m128i twoTo52 = _mm_set1_epi32(0x43300000);
    return Lanes{_mm_castsi128_pd(_mm_unpacklo_epi32(n.s, twoTo52))} - Lanes::both(4503599627370496.0);
}
