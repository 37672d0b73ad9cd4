// The 28-byte state through a host's stream (VST3's IBStream, CLAP's
// streams), whose calls may move fewer bytes than asked.
#pragma once

#include <cstdint>

#include "params/chunk.h"

// `write(bytes, count)` answers how many bytes it took, 0 or less when it took
// none; it is called again for the rest until all have gone. True when the
// whole chunk went.
template <class Write>
bool writeChunkToStream(const ParameterValues& values, Write&& write)
{
    unsigned char chunk[kChunkSize];
    saveChunk(values, chunk);
    std::int64_t sent = 0;
    while (sent < kChunkSize) {
        const std::int64_t moved = write(chunk + sent, kChunkSize - sent);
        if (moved <= 0 || moved > kChunkSize - sent) {
            return false;
        }
        sent += moved;
    }
    return true;
}

// `read(bytes, count)` answers how many bytes it gave, 0 at the end, below 0
// on an error. Loads the values (clamped as a chunk always is) only from a
// whole chunk; a stream that ends early, fails, or with `refuseMore` goes on
// past the chunk, changes nothing and gives false.
template <class Read>
bool readChunkFromStream(ParameterValues& values, Read&& read, bool refuseMore)
{
    unsigned char chunk[kChunkSize + 1];  // one byte more, to see whether the stream ends
    std::int64_t got = 0;
    while (got < kChunkSize) {
        const std::int64_t moved = read(chunk + got, kChunkSize - got);
        if (moved <= 0 || moved > kChunkSize - got) {
            return false;
        }
        got += moved;
    }
    if (refuseMore && read(chunk + kChunkSize, 1) != 0) {
        return false;
    }
    loadChunk(values, chunk);
    return true;
}
