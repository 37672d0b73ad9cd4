// The frame loop's inline clamps and dither scale against the library calls
// they stand for, bit for bit, on the values where they could part.
#include "engine/exact_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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

}  // namespace
