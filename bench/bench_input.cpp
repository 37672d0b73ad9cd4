#include "bench/bench_input.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small deterministic generator for the noise bursts, uniform in [-1, 1).
struct Noise {
    std::uint32_t state = 0x2545f491u;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

}  // namespace

StereoSignal musicLike(std::size_t frames, double sampleRate)
{
    // Three chords of three notes each, one new chord every 0.6 s.
    const double chords[3][3] = {{220.0, 277.18, 329.63}, {196.0, 246.94, 293.66},
                                 {174.61, 220.0, 261.63}};
    StereoSignal s{std::vector<double>(frames), std::vector<double>(frames)};
    Noise noise;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double sinceChord = std::fmod(t, 0.6);
        const double* chord = chords[static_cast<std::size_t>(t / 0.6) % 3];
        const double decay = 0.25 * std::exp(-3.0 * sinceChord);
        double left = 0.0;
        double right = 0.0;
        for (int n = 0; n < 3; ++n) {
            left += decay * std::sin(kTwoPi * chord[n] * t);
            right += decay * std::sin(kTwoPi * chord[n] * 1.003 * t + n);
        }
        const double sinceHit = std::fmod(t, 0.25);  // a drum-like hit every 0.25 s
        if (sinceHit < 0.05) {
            const double hit = 0.4 * std::exp(-80.0 * sinceHit);
            left += hit * noise.next();
            right += hit * noise.next();
        }
        if (std::fmod(t, 1.0) >= 0.9) {  // a tenth of a second of exact zeros every second
            left = right = 0.0;
        }
        s.left[i] = static_cast<float>(left);
        s.right[i] = static_cast<float>(right);
    }
    return s;
}

StereoSignal silence(std::size_t frames)
{
    return StereoSignal{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
}
