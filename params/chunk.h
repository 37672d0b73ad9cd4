// The state chunk: the seven values as little-endian 32-bit floats in index
// order, nothing else. The same bytes for bank and preset saves and for both
// word sizes.
#pragma once

#include <cstdint>

#include "params/parameters.h"

constexpr std::int32_t kChunkSize = 4 * kNumParameters;

void saveChunk(const ParameterValues& values, unsigned char (&chunk)[kChunkSize]);

// Reads the first kChunkSize bytes and stores each value clamped to 0..1
// (clampedParameterValue).
void loadChunk(ParameterValues& values, const unsigned char* chunk);
