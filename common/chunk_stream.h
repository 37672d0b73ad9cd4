// The 28-byte state through a host's stream (VST3's IBStream, CLAP's
// streams), whose calls may move fewer bytes than asked.
#pragma once

#include <cstdint>

#include "params/chunk.h"

// Moves `count` bytes at `bytes` through `move(at, left)`, which answers how
// many it moved and is called again for the rest; false as soon as a call
// moves none, fails (below 0) or claims more than it was given.
template <class Move>
bool moveAllBytes(unsigned char* bytes, std::int64_t count, Move& move)
{
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t moved = move(bytes + done, count - done);
        if (moved <= 0 || moved > count - done) {
            return false;
        }
        done += moved;
    }
    return true;
}

// `write(bytes, count)` answers how many bytes it took, 0 or less when it took
// none; it is called again for the rest until all have gone. True when the
// whole chunk went.
template <class Write>
bool writeChunkToStream(const ParameterValues& values, Write&& write)
{
    unsigned char chunk[kChunkSize];
    saveChunk(values, chunk);
    return moveAllBytes(chunk, kChunkSize, write);
}

// `read(bytes, count)` answers how many bytes it gave, 0 at the end, below 0
// on an error. Loads the values (clamped as a chunk always is) only from a
// whole chunk; a stream that ends early, fails, or with `refuseMore` goes on
// past the chunk, changes nothing and gives false.
template <class Read>
bool readChunkFromStream(ParameterValues& values, Read&& read, bool refuseMore)
{
    unsigned char chunk[kChunkSize + 1];  // one byte more, to see whether the stream ends
    if (!moveAllBytes(chunk, kChunkSize, read)) {
        return false;
    }
    if (refuseMore && read(chunk + kChunkSize, 1) != 0) {
        return false;
    }
    loadChunk(values, chunk);
    return true;
}
