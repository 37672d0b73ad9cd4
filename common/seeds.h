// The noise seeds of the editions whose hosts own rand() (LV2, VST3, CLAP): a
// sequence of the library's own, so that making an instance leaves the host's
// generator alone.
#pragma once

#include <cstdint>

// Seed number k of the sequence: 2^32 minus 48271^(k+1) mod (2^31 - 1). The
// powers of that primitive root run through every value from 1 to 2^31 - 2
// before they repeat, so seeds 0 to 2^31 - 3 all differ, none is 0, and each
// lies where the VST2 edition's seeds lie (2^32 minus a positive rand() of
// glibc, at least 2^31 + 1).
constexpr std::uint32_t seedAt(std::uint64_t k)
{
    constexpr std::uint64_t kPrime = 2147483647u;  // 2^31 - 1
    std::uint64_t power = 1;
    std::uint64_t base = 48271;
    for (std::uint64_t e = k % (kPrime - 1) + 1; e != 0; e >>= 1) {
        if ((e & 1) != 0) {
            power = power * base % kPrime;
        }
        base = base * base % kPrime;
    }
    return 0u - static_cast<std::uint32_t>(power);
}

// The next seed of the process's sequence; any thread. Each instance draws
// two, left first.
std::uint32_t drawInstanceSeed();
