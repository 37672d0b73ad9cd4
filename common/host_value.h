// What a host hands an edition as a plain number (a VST3 queue point, a CLAP
// event, a rate): turned into the float the engine reads, one rule for all.
#pragma once

#include <cstdint>
#include <limits>

#include "params/parameters.h"

// The float a double rounds to, defined for every double: from the magnitude
// where rounding reaches infinity up, the infinity of its sign (a plain
// conversion of such a double is undefined); NaN stays NaN.
constexpr float nearestFloat(double value)
{
    constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return value >= kRoundsToInfinity    ? kInfinity
           : value <= -kRoundsToInfinity ? -kInfinity
                                         : static_cast<float>(value);
}

// A parameter value from a host: clamped to 0..1 and stored as the nearest
// float; a NaN is no value at all, so the previous one stays.
constexpr float hostParameterValue(float previous, double value)
{
    return value != value ? previous : value < 0.0 ? 0.0f : value > 1.0 ? 1.0f : nearestFloat(value);
}

// Stores a host's value for parameter `id`; an id past the table changes nothing.
inline void applyHostValue(ParameterValues& values, std::uint32_t id, double value)
{
    if (id < static_cast<std::uint32_t>(kNumParameters)) {
        float& field = values.*kParameterTable[id].field;
        field = hostParameterValue(field, value);
    }
}
