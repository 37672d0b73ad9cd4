// Test signals for the engine benchmark.
#pragma once

#include <cstddef>
#include <vector>

// One stereo signal, one array per channel.
struct StereoSignal {
    std::vector<double> left;
    std::vector<double> right;
};

// Music-like: chords of decaying notes, noise bursts like drum hits and a
// tenth of a second of exact zeros every second, all values exactly representable as floats.
StereoSignal musicLike(std::size_t frames, double sampleRate);

// All samples exactly zero.
StereoSignal silence(std::size_t frames);
