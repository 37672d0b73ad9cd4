#include "render/demo_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kStep = 0.125;           // a sixteenth at 120 beats a minute
constexpr int kSteps = 64;                // four bars
constexpr double kRingOut = 0.5;          // seconds of silence after the last bar
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPeak = 0.8;

// Bass notes, one per eighth (Hz; 0 rests): a riff around A.
constexpr double kBass[] = {55.0, 0.0, 55.0, 65.41, 0.0, 55.0, 73.42, 82.41,
                            55.0, 0.0, 55.0, 98.0,  0.0, 87.31, 82.41, 49.0};

struct Noise {
    std::uint32_t state = 0x2545F491u;
    double next()  // -1..1
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// A sawtooth with its steps smoothed (polyBLEP), so it does not alias.
double saw(double frequency, double seconds)
{
    const double cycles = frequency * seconds;
    double phase = cycles - std::floor(cycles);
    const double step = frequency / kDemoRate;
    double correction = 0.0;
    if (phase < step) {
        phase /= step;
        correction = phase + phase - phase * phase - 1.0;
        phase *= step;
    } else if (phase > 1.0 - step) {
        const double x = (phase - 1.0) / step;
        correction = x * x + x + x + 1.0;
    }
    return 2.0 * phase - 1.0 - correction;
}

}  // namespace

void synthesiseDemo(std::vector<float>& left, std::vector<float>& right)
{
    const auto frames = static_cast<std::size_t>((kSteps * kStep + kRingOut) * kDemoRate);
    std::vector<double> l(frames), r(frames);
    Noise noise;
    double previousNoise = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kDemoRate;
        const int step = static_cast<int>(t / kStep);
        const double inStep = t - step * kStep;
        const bool playing = step < kSteps;
        const double white = noise.next();
        const double hiss = white - previousNoise;  // first difference: the highs
        previousNoise = white;

        double centre = 0.0, leftOnly = 0.0, rightOnly = 0.0;
        if (playing) {
            const double sinceBeat = std::fmod(t, 4 * kStep);
            // Kick on every beat: a sine falling from 120 Hz to 45 Hz.
            const double kickPhase = 45.0 * sinceBeat + 75.0 * (1.0 - std::exp(-30.0 * sinceBeat)) / 30.0;
            centre += 0.9 * std::exp(-9.0 * sinceBeat) * std::sin(kTwoPi * kickPhase);
            // Snare on beats two and four: a noise burst over a short tone.
            if ((step / 4) % 2 == 1) {
                const double snare = 0.3 * white * std::exp(-18.0 * sinceBeat) +
                                     0.3 * std::sin(kTwoPi * 185.0 * sinceBeat) * std::exp(-30.0 * sinceBeat);
                leftOnly += 0.3 * snare;
                centre += snare;
            }
            // Hi-hat on the off-beat eighths.
            if (step % 4 == 2) {
                rightOnly += 0.15 * hiss * std::exp(-80.0 * inStep);
            }
            // Bass on the eighths, each note plucked and decaying.
            const double note = kBass[(step / 2) % 16];
            if (note > 0.0) {
                const double sinceNote = t - (step / 2) * 2 * kStep;
                const double pluck = std::min(1.0, sinceNote / 0.003) * std::exp(-3.0 * sinceNote);
                centre += 0.5 * pluck * saw(note, sinceNote);
            }
        }
        l[i] = centre + leftOnly;
        r[i] = centre + rightOnly;
    }
    double peak = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    }
    left.resize(frames);
    right.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(l[i] * kPeak / peak);
        right[i] = static_cast<float>(r[i] * kPeak / peak);
    }
}

const std::vector<DemoSetting>& lumpetDemoSettings()
{
    static const std::vector<DemoSetting> settings = {
        {"Attack", 0.55f}, {"Release", 0.8f}, {"BaseFrq", 0.2f}, {"MoveFrq", 0.9f},
        {"BaseRes", 0.6f}, {"MoveRes", 0.65f}, {"Output", 1.0f},
    };
    return settings;
}
