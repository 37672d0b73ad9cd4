#include "view/snapshot/fixed_state.h"

#include <vector>

#include "engine/plain_math.h"
#include "view/snapshot/png.h"

namespace {

constexpr float kRate = 48000.0f;

// Parameter values chosen so the curve's gain, Output / sqrt((1 - BaseRes)^2),
// needs no library power that could round differently elsewhere: 1 - 0.75 is
// exact and so is its square.
struct Setting {
    ParameterIndex index;
    float value;
};
constexpr Setting kSettings[] = {{kAttack, 0.55f}, {kRelease, 0.62f}, {kBaseFrq, 0.25f},
                                 {kMoveFrq, 0.8f},  {kBaseRes, 0.75f}, {kMoveRes, 0.35f},
                                 {kOutput, 0.5f}};

}  // namespace

void showFixedState(Editor& editor)
{
    for (const Setting& s : kSettings) {
        editor.hostValue(s.index, s.value);
    }
    // A note every half second whose envelope decays; the right channel a
    // little quieter. The cutoff and damping move as the engine would move
    // them from these settings, within its clamps.
    const double frames = kRate * 4.0;
    for (double at = 0.0; at < frames; at += kMeterFrames) {
        const double t = at / kRate;
        const double sinceNote = t - 0.5 * static_cast<int>(t / 0.5);
        const double e = 0.8 * plain::exp(-7.0 * sinceNote) * (1.0 - plain::exp(-200.0 * sinceNote));
        MeterPoint p{};
        for (int c = 0; c < 2; ++c) {
            const double envelope = c == 0 ? e : 0.85 * e;
            double cutoff = 0.02 + envelope * 0.6;
            cutoff = cutoff > 1.225 ? 1.225 : cutoff;
            double damping = 0.0625 + envelope * 0.3 * -1.0;
            damping = damping < 0.001 ? 0.001 : damping;
            p.envelope[c] = static_cast<float>(envelope);
            p.cutoff[c] = static_cast<float>(cutoff);
            p.damping[c] = static_cast<float>(damping);
        }
        p.sampleRate = kRate;
        p.frames = kMeterFrames;
        editor.meter(p);
    }
    editor.render();
}

std::uint32_t pixelChecksum(const PixelBuffer& pixels)
{
    std::uint32_t crc = 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(pixels.width) * 3);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t pixel = pixels.pixels[static_cast<std::size_t>(y) * pixels.width + x];
            row[3 * x] = static_cast<std::uint8_t>(pixel >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(pixel);
        }
        crc = crc32Of(row.data(), row.size(), crc);
    }
    return crc;
}
