// The filter's coefficients as the engine derives them from the parameters
// and the sample rate: the block set-up and the response curve call these
// same functions, so what a view draws is the engine's own number.
#pragma once

#include <cmath>

constexpr double kInverse44100 = 2.2675736961451248e-05;  // the double nearest 1/44100
// The channel stage's clamps: the highest cutoff coefficient and the least damping.
constexpr double kMaxCutoff = 1.225;
constexpr double kMinDamping = 0.001;

// The rate relative to 44.1 kHz, by which every time constant scales.
inline double overallScaleOf(float sampleRate)
{
    return static_cast<double>(sampleRate) * kInverse44100;
}

// The cutoff coefficient the envelope moves from (before the clamps).
inline double baseCutoffOf(float baseFrq, double overallScale)
{
    return std::pow(static_cast<double>(baseFrq), overallScale + 1.0) * 1.225;
}

// The damping the envelope moves from, floored so the filter stays damped.
inline double baseDampingOf(float baseRes, double minDamping)
{
    const double damping = std::pow(1.0 - baseRes, 2.0);
    return damping < minDamping ? minDamping : damping;
}

// The lowest cutoff coefficient, about 28 Hz at any rate.
inline double minCutoffOf(double overallScale)
{
    return 0.004 / overallScale;
}
