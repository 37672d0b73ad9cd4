// The envelope filter's arithmetic as it stands without the recovery from
// non-finite input and state (the plain reference model with its recovery
// turned off): a NaN or infinite sample passes the quiet-input guard, and
// nothing ever resets a channel.
// Tests hold the engine against it: for input that keeps the state finite
// both must agree bit for bit.
#pragma once

#include <cstdint>

#include "engine/engine.h"

void unmendedBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                   const float* const* inputs, float* const* outputs, std::int32_t frames);
void unmendedBlock(EngineState& state, const ParameterValues& values, float sampleRate,
                   const double* const* inputs, double* const* outputs, std::int32_t frames);
