/*
 * Turns each row of a settings table into output samples that two builds can compare. A synthetic
 * stereo signal is generated once per case, then run block by block through one plug-in instance
 * per sample type, and both results are appended to a single vector. Nothing carries over between
 * paths or cases except the constant table.
 */
#include "tests/windows/agreement_cases.h"

#include <algorithm>
#include <cstdint>

#include "tests/support/plugin_host.h"

namespace agreement {

namespace {

// Two decaying tones and noise bursts made with + - * / only: the maths
// libraries' sin and exp differ between platforms, this signal does not. It
// never drops below the engine's quiet threshold, where the noise that
// replaces the input comes from rand() seeds, and those differ too.
testhost::Stereo<float> portableSignal(std::size_t frames, float gain)
{
    // One frame's rotation of 110 Hz and of 330 Hz at 44100 Hz.
    constexpr double c1 = 0.9998771913257585, s1 = 0.01567170273176101;
    constexpr double c3 = 0.9988949029080626, s3 = 0.046999712172438875;
    double x1 = 1.0, y1 = 0.0, x3 = 0.0, y3 = 1.0, decay = 1.0;
    std::uint32_t noise = 12345;
    testhost::Stereo<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Both new x values are held back because the y updates below still need the old x.
        const double nx1 = x1 * c1 - y1 * s1, nx3 = x3 * c3 - y3 * s3;
        y1 = y1 * c1 + x1 * s1;
        y3 = y3 * c3 + x3 * s3;
        x1 = nx1;
        x3 = nx3;
        const std::size_t beat = i % 11025;  // four beats a second
        // Scales only the y1 tone, down to about 0.012 by the end of a beat (0.9996^11025); y3
        // keeps its level.
        decay = beat == 0 ? 1.0 : decay * 0.9996;
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits map to -1 up to just under 1, for the first 20 ms of a beat at 44100 Hz.
        const double burst = beat < 882 ? static_cast<double>(noise >> 8) / 8388608.0 - 1.0 : 0.0;
        const double tone = 0.4 * decay * y1 + 0.2 * y3;
        double left = gain * (tone + 0.5 * burst);
        double right = gain * (0.8 * tone - 0.3 * burst);
        // An exact zero takes the second branch and becomes +1e-6.
        left = left < 0.0 ? std::min(left, -1e-6) : std::max(left, 1e-6);
        right = right < 0.0 ? std::min(right, -1e-6) : std::max(right, 1e-6);
        s.left[i] = static_cast<float>(left);
        s.right[i] = static_cast<float>(right);
    }
    return s;
}

void configure(testhost::Effect& effect, const Case& c)
{
    effect.setSampleRate(c.sampleRate);
    for (int i = 0; i < 7; ++i) {
        effect.setParameter(i, c.values[i]);
    }
}

template <typename Sample>
void renderPath(const Case& c, const testhost::Stereo<float>& input, std::vector<double>& out)
{
    testhost::Effect effect;
    configure(effect, c);
    std::vector<Sample> inL(input.left.begin(), input.left.end());
    std::vector<Sample> inR(input.right.begin(), input.right.end());
    std::vector<Sample> outL(kFrames), outR(kFrames);
    std::size_t blockIndex = 0;
    for (std::size_t at = 0; at < kFrames; at += c.block, ++blockIndex) {
        if (c.automate) {
            // Replaces the table's value from block 0 on: 0.2 rising to 0.8 at block 15, then back
            // to 0.2.
            effect.setParameter(2, 0.2f + 0.04f * static_cast<float>(blockIndex % 16));
        }
        // The last block may be short: blocks of 512 leave 68 frames after 86 full ones.
        const auto frames = static_cast<VstInt32>(std::min(c.block, kFrames - at));
        Sample* in[2] = {inL.data() + at, inR.data() + at};
        Sample* outs[2] = {outL.data() + at, outR.data() + at};
        if constexpr (sizeof(Sample) == sizeof(double)) {
            effect.processDoubleReplacing(in, outs, frames);
        } else {
            effect.processReplacing(in, outs, frames);
        }
    }
    out.insert(out.end(), outL.begin(), outL.end());
    out.insert(out.end(), outR.begin(), outR.end());
}

}  // namespace

// Row order matters: the test finds case n at n * 4 * kFrames in the file rendered beforehand, so
// a changed table needs a new file.
const std::vector<Case>& cases()
{
    // attack, release, baseFrq, moveFrq, baseRes, moveRes, output
    static const std::vector<Case> table = {
        {"defaults", {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, 44100.0f, 512, false, 1.0f},
        {"resonant", {0.3f, 0.7f, 0.35f, 0.8f, 0.97f, 0.3f, 0.2f}, 48000.0f, 256, false, 1.0f},
        {"fast", {0.9f, 0.95f, 0.6f, 0.9f, 0.5f, 0.7f, 0.8f}, 96000.0f, 64, false, 1.0f},
        {"slow", {0.05f, 0.1f, 0.8f, 0.2f, 0.3f, 0.6f, 1.0f}, 22050.0f, 1000, false, 1.0f},
        {"automated", {0.62f, 0.41f, 0.5f, 0.66f, 0.85f, 0.45f, 0.5f}, 88200.0f, 333, true, 1.0f},
        {"loud", {0.2f, 0.33f, 0.7f, 0.1f, 0.6f, 0.9f, 0.3f}, 44100.0f, 1024, false, 8.0f},
    };
    return table;
}

std::vector<double> render(const Case& c)
{
    const testhost::Stereo<float> input = portableSignal(kFrames, c.inputGain);
    std::vector<double> out;
    // The 64-bit path must come first, since the test splits the result at 2 * kFrames.
    renderPath<double>(c, input, out);
    renderPath<float>(c, input, out);
    return out;
}

}  // namespace agreement
