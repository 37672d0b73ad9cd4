// The frame loop's inline clamps and dither scale against the library calls
// they stand for, and the lanes' noise and float conversions against the
// scalar rules, bit for bit, on the values where they could part. Whichever
// lane implementation the platform takes (SSE2, NEON) is the one tested.
#include "engine/exact_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine.h"  // the scalar nextNoise

namespace {

std::uint64_t bitsOf(double x)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double withBits(std::uint64_t b)
{
    double x = 0.0;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Zeros, subnormals, NaNs of both signs and payloads, infinities, the clamp
// bounds and values beside them.
std::vector<double> specialValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double base[] = {0.0,     DBL_TRUE_MIN, 1e-310,   DBL_MIN, 1.18e-23, 0.001,
                           0.0018375, 0.004,      0.5,      1.0,     1.225,    3.0,
                           DBL_MAX, inf,          withBits(0x7ff8000000000000ull),
                           withBits(0x7ff800000000abcdull)};
    std::vector<double> v;
    for (double x : base) {
        v.push_back(x);
        v.push_back(-x);
        if (std::isfinite(x) && x != 0.0) {
            v.push_back(std::nextafter(x, 0.0));
            v.push_back(std::nextafter(x, inf));
        }
    }
    return v;
}

// The frame loop's clamps: a bound that is a number other than zero against
// any value that arithmetic can give (no signaling NaN), in either lane.
TEST(ExactMath, LaneClampsGiveTheLibrarysBitsAgainstNonZeroBounds)
{
    const std::vector<double> values = specialValues();
    for (double a : values) {
        for (double b : values) {
            if (b == 0.0 || std::isnan(b)) {
                continue;
            }
            const double other = 0.25;
            for (int lane = 0; lane < 2; ++lane) {
                const Lanes x = lane == 0 ? Lanes::of(a, other) : Lanes::of(other, a);
                const Lanes bound = Lanes::both(b);
                const double mx = lane == 0 ? maxOf(x, bound).left() : maxOf(x, bound).right();
                const double mn = lane == 0 ? minOf(x, bound).left() : minOf(x, bound).right();
                ASSERT_EQ(bitsOf(mx), bitsOf(std::fmax(a, b))) << "fmax(" << a << ", " << b << ")";
                ASSERT_EQ(bitsOf(mn), bitsOf(std::fmin(a, b))) << "fmin(" << a << ", " << b << ")";
            }
        }
    }
}

double libraryScale(double y)
{
    int e = 0;
    std::frexp(static_cast<double>(static_cast<float>(y)), &e);
    return std::ldexp(1.0, e + 62);
}

TEST(ExactMath, DitherScaleIsFrexpsExponentOfTheRoundedFloat)
{
    std::vector<double> ys = specialValues();
    const double floatEdges[] = {
        FLT_TRUE_MIN, FLT_TRUE_MIN / 2, FLT_TRUE_MIN * 0.75,  // rounding to 0 or up to the least subnormal
        FLT_MIN, FLT_MIN - FLT_TRUE_MIN, 3e-39, FLT_MAX,
        FLT_MAX + std::ldexp(1.0, 103),           // half a float step above FLT_MAX: rounds to infinity
        FLT_MAX + std::ldexp(1.0, 103) - std::ldexp(1.0, 75),  // just under it: rounds to FLT_MAX
        1e39, 1e300};
    ys.insert(ys.end(), std::begin(floatEdges), std::end(floatEdges));
    // Every float exponent: the power of two, the doubles just below it (which
    // round up to it as floats) and values within the binade.
    for (int k = -150; k <= 129; ++k) {
        const double p = std::ldexp(1.0, k);
        for (double y : {p, std::nextafter(p, 0.0), p * 0.75, p * (1 - 1e-9), p * 1.999999}) {
            ys.push_back(y);
        }
    }
    // Each value in the left lane beside the next one in the right.
    for (std::size_t i = 0; i < ys.size(); ++i) {
        const double next = ys[(i + 1) % ys.size()];
        for (double sign : {1.0, -1.0}) {
            const Lanes scale = ditherScale(Lanes::of(sign * ys[i], -sign * next));
            ASSERT_EQ(bitsOf(scale.left()), bitsOf(libraryScale(sign * ys[i]))) << "y = " << sign * ys[i];
            ASSERT_EQ(bitsOf(scale.right()), bitsOf(libraryScale(-sign * next))) << "y = " << -sign * next;
        }
    }
}

// Both lanes step as the scalar xorshift and read as the exact double, from
// seeds that set the top bit (a shift that carried the sign would differ).
TEST(ExactMath, NoiseLanesAreTheScalarGeneratorOnEachLane)
{
    const std::uint32_t seeds[][2] = {{1u, 0xffffffffu}, {0x80000000u, 12345u}, {0xdeadbeefu, 0x7fffffffu}};
    for (const auto& seed : seeds) {
        NoiseLanes lanes = NoiseLanes::of(seed[0], seed[1]);
        std::uint32_t left = seed[0], right = seed[1];
        for (int step = 0; step < 5000; ++step) {
            ASSERT_EQ(lanes.left(), left) << "step " << step;
            ASSERT_EQ(lanes.right(), right) << "step " << step;
            const Lanes value = valueOf(lanes);
            ASSERT_EQ(value.left(), static_cast<double>(left));
            ASSERT_EQ(value.right(), static_cast<double>(right));
            lanes = nextNoise(lanes);
            left = nextNoise(left);
            right = nextNoise(right);
        }
    }
}

// Rounding to float in lanes is the scalar conversion (to nearest, ties to
// even, subnormals kept, overflow to infinity), each lane to its own place.
TEST(ExactMath, LaneFloatRoundingIsTheScalarConversion)
{
    std::vector<double> ys = specialValues();
    for (int k = -151; k <= 129; ++k) {
        const double p = std::ldexp(1.0, k);
        const double halfStep = std::ldexp(1.0, std::max(k, -126) - 24);  // half a float step at p
        for (double y : {p, p + halfStep, p + 3 * halfStep, std::nextafter(p + halfStep, 0.0), p * 1.3}) {
            ys.push_back(y);
            ys.push_back(-y);
        }
    }
    for (std::size_t i = 0; i < ys.size(); ++i) {
        const double a = ys[i], b = ys[(i + 7) % ys.size()];
        const Lanes y = Lanes::of(a, b);
        const Lanes widened = roundedToFloat(y);
        float stored[2] = {0.0f, 0.0f};
        storeAsFloats(y, &stored[0], &stored[1]);
        for (int lane = 0; lane < 2; ++lane) {
            const float want = static_cast<float>(lane == 0 ? a : b);
            const double got = lane == 0 ? widened.left() : widened.right();
            if (std::isnan(want)) {
                ASSERT_TRUE(std::isnan(got) && std::isnan(stored[lane])) << "y = " << (lane == 0 ? a : b);
                continue;
            }
            ASSERT_EQ(bitsOf(got), bitsOf(static_cast<double>(want))) << "y = " << (lane == 0 ? a : b);
            std::uint32_t gotBits = 0, wantBits = 0;
            std::memcpy(&gotBits, &stored[lane], 4);
            std::memcpy(&wantBits, &want, 4);
            ASSERT_EQ(gotBits, wantBits) << "y = " << (lane == 0 ? a : b);
        }
    }
}

}  // namespace
