// The one way text reaches a host buffer (or comes from one).
#pragma once

#include <cstddef>

// Bounded copy of n: copies `source` up to its terminating zero but at most n
// characters, fills the rest of the first n bytes with zeros and writes a zero
// at index n, so exactly n + 1 characters are written. A null destination is
// left alone; a null source counts as the empty text. A destination of wider
// characters (VST3's UTF-16 strings) takes each byte as one character, which
// is right for the ASCII texts the plug-in hands out.
template <class Char>
void copyHostText(Char* destination, const char* source, std::size_t n)
{
    if (destination == nullptr) {
        return;
    }
    std::size_t i = 0;
    if (source != nullptr) {
        for (; i < n && source[i] != '\0'; ++i) {
            destination[i] = static_cast<Char>(static_cast<unsigned char>(source[i]));
        }
    }
    for (; i <= n; ++i) {
        destination[i] = Char{};
    }
}
