// Sine, cosine, exponential, logarithm and arcsine from + - * / alone (and
// the exact floor, frexp and ldexp), so a picture computed with them has the
// same pixels on every platform: the C libraries' functions may differ in
// the last place between glibc and msvcrt. Accurate to a few units in the
// last place, which is far finer than any pixel.
#pragma once

#include <cmath>

namespace plain {

constexpr double kPi = 3.141592653589793;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLn10 = 2.302585092994046;

// sin(r) and cos(r) for |r| <= pi/4 by their Taylor series.
inline double sinSeries(double r)
{
    const double r2 = r * r;
    double term = r, sum = r;
    for (int k = 1; k <= 9; ++k) {
        term = -term * r2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum = sum + term;
    }
    return sum;
}

inline double cosSeries(double r)
{
    const double r2 = r * r;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 9; ++k) {
        term = -term * r2 / ((2.0 * k - 1.0) * (2.0 * k));
        sum = sum + term;
    }
    return sum;
}

// Both at once for any moderate x: quarter turns taken off, then the series.
inline void sinCos(double x, double& s, double& c)
{
    const double quarters = std::floor(x / (kPi / 2.0) + 0.5);
    const double r = (x - quarters * 1.5707963267948966) - quarters * 6.123233995736766e-17;
    const double sr = sinSeries(r), cr = cosSeries(r);
    const long q = static_cast<long>(quarters) & 3;
    s = q == 0 ? sr : q == 1 ? cr : q == 2 ? -sr : -cr;
    c = q == 0 ? cr : q == 1 ? -sr : q == 2 ? -cr : sr;
}

inline double sin(double x)
{
    double s, c;
    sinCos(x, s, c);
    return s;
}

inline double cos(double x)
{
    double s, c;
    sinCos(x, s, c);
    return c;
}

inline double exp(double x)
{
    if (x < -700.0) {
        return 0.0;
    }
    if (x > 700.0) {
        x = 700.0;
    }
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = x - k * kLn2;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 16; ++n) {
        term = term * r / n;
        sum = sum + term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// Natural logarithm of x > 0 (a very small number for 0 and below).
inline double log(double x)
{
    if (!(x > 0.0)) {
        return -745.0;
    }
    int e = 0;
    double m = std::frexp(x, &e);  // 0.5 <= m < 1
    if (m < 0.7071067811865476) {
        m = m * 2.0;
        e = e - 1;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double power = s, sum = s;
    for (int k = 3; k <= 31; k += 2) {
        power = power * s2;
        sum = sum + power / k;
    }
    return 2.0 * sum + e * kLn2;
}

inline double log10(double x) { return log(x) / kLn10; }

// Arcsine for |x| < 0.9, by Newton's steps on the sine.
inline double asin(double x)
{
    double y = x;
    for (int i = 0; i < 8; ++i) {
        double s, c;
        sinCos(y, s, c);
        y = y - (s - x) / c;
    }
    return y;
}

}  // namespace plain
