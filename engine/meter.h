// What the engine shows of itself while it runs: each channel's smoothed
// envelope and the cutoff and damping it drives the filter with, at one
// frame. A view draws these numbers and no others.
#pragma once

#include <cstdint>

// A point stands for at most this many frames of a block, so a trace drawn
// from the points moves smoothly whatever the host's block size.
constexpr std::int32_t kMeterFrames = 64;

struct MeterPoint {
    float envelope[2];  // the smoothed envelope that moves the filter, left and right
    float cutoff[2];    // the filter's cutoff coefficient as clamped (the engine's own number)
    float damping[2];   // the damping as clamped; the resonance is its inverse
    float sampleRate;   // the engine's rate when the point was taken
    std::uint32_t frames;  // frames since the previous point, at most kMeterFrames
};

// Where the engine hands its points: `take` is called on the audio thread,
// inside processing, so it must not allocate, lock or call the system.
struct MeterSink {
    void (*take)(void* context, const MeterPoint& point);
    void* context;
};
