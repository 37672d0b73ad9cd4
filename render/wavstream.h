// A WAV header for a stream whose length is unknown when it starts, as sox
// writes into a pipe: libsndfile writes no WAV where it cannot seek back.
#pragma once

#include <string>

// Writes the header of a stereo WAV stream of libsndfile's `format` (integer
// or float samples, little-endian after it) to `descriptor`; throws Failure,
// naming `shown`, for another sample type or a failed write.
void writeStreamHeader(int descriptor, int format, int sampleRate, const std::string& shown);
