// The seven parameters: one table that every value, text and chunk
// operation reads.
#pragma once

#include <cstdint>

enum ParameterIndex : std::int32_t {
    kAttack = 0,
    kRelease,
    kBaseFrq,
    kMoveFrq,
    kBaseRes,
    kMoveRes,
    kOutput,
    kNumParameters
};

constexpr std::int32_t kNumPrograms = 0;

// The stored values, declared together in index order. Each is written and
// read whole as one 32-bit float; nothing clamps what setParameter stores.
struct ParameterValues {
    float attack;
    float release;
    float baseFrq;
    float moveFrq;
    float baseRes;
    float moveRes;
    float output;
};

struct ParameterInfo {
    ParameterIndex index;
    float ParameterValues::*field;
    const char* name;
    const char* symbol;  // the LV2 port symbol: a C identifier, never to change
    float defaultValue;
};

constexpr ParameterInfo kParameterTable[kNumParameters] = {
    {kAttack, &ParameterValues::attack, "Attack", "attack", 0.5f},
    {kRelease, &ParameterValues::release, "Release", "release", 0.5f},
    {kBaseFrq, &ParameterValues::baseFrq, "BaseFrq", "basefrq", 1.0f},
    {kMoveFrq, &ParameterValues::moveFrq, "MoveFrq", "movefrq", 0.5f},
    {kBaseRes, &ParameterValues::baseRes, "BaseRes", "baseres", 0.0f},
    {kMoveRes, &ParameterValues::moveRes, "MoveRes", "moveres", 0.5f},
    {kOutput, &ParameterValues::output, "Output", "output", 1.0f},
};

// What a stored value becomes when it comes from outside (a chunk, an LV2
// control port): below 0 gives 0, above 1 gives 1, anything else (NaN and
// -0.0 included) is kept as it is.
constexpr float clampedParameterValue(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

constexpr bool isParameterIndex(std::int32_t index)
{
    return index >= 0 && index < kNumParameters;
}

constexpr ParameterValues defaultParameterValues()
{
    ParameterValues values{};
    for (const ParameterInfo& info : kParameterTable) {
        values.*info.field = info.defaultValue;
    }
    return values;
}

// Out-of-range indices, negative ones included: the setter ignores them and
// the getter reads 0.0.
void setParameterValue(ParameterValues& values, std::int32_t index, float value);
float getParameterValue(const ParameterValues& values, std::int32_t index);
