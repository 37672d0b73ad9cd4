// The one way text reaches a host buffer (or comes from one).
#pragma once

#include <cstddef>

// Bounded copy of n: copies `source` up to its terminating zero but at most n
// characters, fills the rest of the first n bytes with zeros and writes a zero
// at index n, so exactly n + 1 bytes are written. A null destination is left
// alone; a null source counts as the empty text.
void copyHostText(char* destination, const char* source, std::size_t n);
