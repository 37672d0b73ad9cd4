// The lanes in NEON registers (aarch64). Included through engine/lanes.h only.
// Linux starts every thread with the FPCR at its reset value: round to
// nearest, no flush-to-zero, no default-NaN mode, which is what MXCSR gives
// the SSE2 lanes. Multiplies and adds stay apart only with -ffp-contract=off
// (GCC's intrinsics are plain vector arithmetic, which it fuses by default).
#pragma once

#include <arm_neon.h>

#include <cstdint>

struct Lanes {
    float64x2_t v;

    static Lanes of(double left, double right) { return {vcombine_f64(vdup_n_f64(left), vdup_n_f64(right))}; }
    static Lanes both(double x) { return {vdupq_n_f64(x)}; }
    static Lanes load(const double* p) { return {vld1q_f64(p)}; }
    void storeTo(double* p) const { vst1q_f64(p, v); }
    double left() const { return vgetq_lane_f64(v, 0); }
    double right() const { return vgetq_lane_f64(v, 1); }
};

// All ones in a lane where the comparison holds.
struct LaneMask {
    uint64x2_t bits;
};

inline Lanes operator+(Lanes a, Lanes b) { return {vaddq_f64(a.v, b.v)}; }
inline Lanes operator-(Lanes a, Lanes b) { return {vsubq_f64(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {vmulq_f64(a.v, b.v)}; }
inline Lanes abs(Lanes a) { return {vabsq_f64(a.v)}; }

// Ordered comparisons: false in a lane holding a NaN.
inline LaneMask operator>(Lanes a, Lanes b) { return {vcgtq_f64(a.v, b.v)}; }
inline LaneMask operator>=(Lanes a, Lanes b) { return {vcgeq_f64(a.v, b.v)}; }
inline LaneMask operator<=(Lanes a, Lanes b) { return {vcleq_f64(a.v, b.v)}; }
inline LaneMask operator&(LaneMask a, LaneMask b) { return {vandq_u64(a.bits, b.bits)}; }
inline bool any(LaneMask m) { return vmaxvq_u32(vreinterpretq_u32_u64(m.bits)) != 0; }
inline bool all(LaneMask m) { return vminvq_u32(vreinterpretq_u32_u64(m.bits)) != 0; }

// Per lane: m ? a : b.
inline Lanes select(LaneMask m, Lanes a, Lanes b)
{
    return {vbslq_f64(m.bits, a.v, b.v)};
}

// FMAXNM and FMINNM (IEEE maxNum, minNum) give the number when one operand
// is a quiet NaN, as fmax and fmin do; plain FMAX and FMIN (vmaxq_f64,
// vminq_f64) would give the NaN.
inline Lanes maxOf(Lanes a, Lanes b) { return {vmaxnmq_f64(a.v, b.v)}; }
inline Lanes minOf(Lanes a, Lanes b) { return {vminnmq_f64(a.v, b.v)}; }

// The conversions round as the FPCR says: to nearest.
inline Lanes roundedToFloat(Lanes y) { return {vcvt_f64_f32(vcvt_f32_f64(y.v))}; }

inline void storeAsFloats(Lanes y, float* left, float* right)
{
    const float32x2_t rounded = vcvt_f32_f64(y.v);
    vst1_lane_f32(left, rounded, 0);
    vst1_lane_f32(right, rounded, 1);
}

inline Lanes binadeTimes2To63(Lanes f)
{
    const uint64x2_t exponent = vandq_u64(vreinterpretq_u64_f64(f.v), vdupq_n_u64(0x7ff0000000000000));
    return {vreinterpretq_f64_u64(vaddq_u64(exponent, vdupq_n_u64(63ULL << 52)))};
}

// The states in the two low 32-bit lanes.
struct NoiseLanes {
    uint32x4_t s;

    static NoiseLanes of(std::uint32_t left, std::uint32_t right)
    {
        return {vsetq_lane_u32(right, vsetq_lane_u32(left, vdupq_n_u32(0), 0), 1)};
    }
    std::uint32_t left() const { return vgetq_lane_u32(s, 0); }
    std::uint32_t right() const { return vgetq_lane_u32(s, 1); }
};

inline NoiseLanes operator^(NoiseLanes a, NoiseLanes b) { return {veorq_u32(a.s, b.s)}; }
template <int k>
NoiseLanes shiftedLeft(NoiseLanes n) { return {vshlq_n_u32(n.s, k)}; }
template <int k>
NoiseLanes shiftedRight(NoiseLanes n) { return {vshrq_n_u32(n.s, k)}; }  // logical: unsigned lanes

// 2^52 + s is a double whose low 32 bits are s, from which 2^52 is taken again.
inline Lanes valueOf(NoiseLanes n)
{
    const uint32x4_t twoTo52 = vdupq_n_u32(0x43300000);
    return Lanes{vreinterpretq_f64_u32(vzip1q_u32(n.s, twoTo52))} - Lanes::both(4503599627370496.0);
}
