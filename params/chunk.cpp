/*
 * Moves each parameter between its field and four bytes at 4 * index, low byte first; loading a
 * saved chunk gives back every value within 0..1 exactly.
 */
#include "params/chunk.h"

#include <cstring>

void saveChunk(const ParameterValues& values, unsigned char (&chunk)[kChunkSize])
{
    for (const ParameterInfo& info : kParameterTable) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &(values.*info.field), sizeof bits);
        unsigned char* place = chunk + 4 * info.index;
        for (int byte = 0; byte < 4; ++byte) {
            // Shifts take the bytes by value, so the host's byte order does not matter: 1.0f,
            // 0x3F800000, becomes 00 00 80 3F.
            place[byte] = static_cast<unsigned char>(bits >> (8 * byte));
        }
    }
}

void loadChunk(ParameterValues& values, const unsigned char* chunk)
{
    for (const ParameterInfo& info : kParameterTable) {
        const unsigned char* place = chunk + 4 * info.index;
        std::uint32_t bits = 0;
        for (int byte = 0; byte < 4; ++byte) {
            bits |= static_cast<std::uint32_t>(place[byte]) << (8 * byte);
        }
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.*info.field = clampedParameterValue(value);
    }
}
