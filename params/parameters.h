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
    float defaultValue;
};

constexpr ParameterInfo kParameterTable[kNumParameters] = {
    {kAttack, &ParameterValues::attack, "Attack", 0.5f},
    {kRelease, &ParameterValues::release, "Release", 0.5f},
    {kBaseFrq, &ParameterValues::baseFrq, "BaseFrq", 1.0f},
    {kMoveFrq, &ParameterValues::moveFrq, "MoveFrq", 0.5f},
    {kBaseRes, &ParameterValues::baseRes, "BaseRes", 0.0f},
    {kMoveRes, &ParameterValues::moveRes, "MoveRes", 0.5f},
    {kOutput, &ParameterValues::output, "Output", 1.0f},
};

constexpr bool isParameterIndex(std::int32_t index)
{
    return index >= 0 && index < kNumParameters;
}

ParameterValues defaultParameterValues();

// Out-of-range indices, negative ones included: the setter ignores them, the
// getter reads 0.0 and the text operations write nothing.
void setParameterValue(ParameterValues& values, std::int32_t index, float value);
float getParameterValue(const ParameterValues& values, std::int32_t index);
void writeParameterName(std::int32_t index, char* text);
void writeParameterLabel(std::int32_t index, char* text);
void writeParameterDisplay(const ParameterValues& values, std::int32_t index, char* text);
