// The LV2 edition against the VST2 edition's 32-bit path (Lumpet64.so through
// its record) on the same input, settings and block size. Both are the same
// engine; they differ in their noise seeds alone, which reach the output
// through the dither and, where the input falls below the quiet threshold,
// through the tiny substitutes the filter then sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "params/presets.h"
#include "tests/lv2/lilv_host.h"

namespace {

using lv2host::Instance;
using testhost::floatUnit;
using testhost::Stereo;

struct Difference {
    double unitsAtSample = 0.0;  // largest difference in float units at the sample
    double unitsAtPeak = 0.0;    // largest difference in float units at the output's peak
};

Difference compare(const Stereo<float>& a, const Stereo<float>& b)
{
    double peak = 0.0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        peak = std::max({peak, std::fabs(double{a.left[i]}), std::fabs(double{a.right[i]})});
    }
    Difference d;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        for (auto [x, y] : {std::pair{a.left[i], b.left[i]}, std::pair{a.right[i], b.right[i]}}) {
            const double diff = std::fabs(double{x} - double{y});
            d.unitsAtSample = std::max(d.unitsAtSample,
                                       diff / floatUnit(std::max(std::fabs(x), std::fabs(y))));
            d.unitsAtPeak = std::max(d.unitsAtPeak, diff / floatUnit(peak));
        }
    }
    return d;
}

void setBoth(testhost::Effect& vst2, Instance& lv2, const ParameterValues& values)
{
    lv2.set(values);
    for (const ParameterInfo& info : kParameterTable) {
        vst2.setParameter(info.index, values.*info.field);
    }
}

}  // namespace

// Each dither lies within 0.914 float units at the sample of the result
// before it, so the two editions' samples lie within 1.83 units plus their
// rounding: at most 2 units, on the float grid, also next to the peak. Below
// the quiet threshold the editions' substitutes (at most 5.07e-8) differ too
// and move the filter by far less than that.
TEST(Vst2Edition, AgreesWithinTheDitherAtEveryBlockSize)
{
    const Stereo<float> music = testhost::musicLike(16384, 11);
    ParameterValues settings[kNumPresets + 1];
    settings[0] = defaultParameterValues();
    for (int p = 0; p < kNumPresets; ++p) {
        settings[p + 1] = kPresetTable[p].values;
    }
    Difference worst;
    for (const ParameterValues& values : settings) {
        for (std::size_t block : {1, 77, 512, 4096}) {
            testhost::Effect vst2;
            Instance lv2;
            setBoth(vst2, lv2, values);
            const Stereo<float> a = testhost::render(vst2, music, block);
            const Stereo<float> b = lv2.render(music, {static_cast<std::uint32_t>(block)});
            const Difference d = compare(a, b);
            EXPECT_LE(d.unitsAtSample, 2.0) << "block " << block;
            worst.unitsAtSample = std::max(worst.unitsAtSample, d.unitsAtSample);
            worst.unitsAtPeak = std::max(worst.unitsAtPeak, d.unitsAtPeak);
        }
    }
    std::printf("largest difference: %.3f float units at the sample, %.3f at the peak\n",
                worst.unitsAtSample, worst.unitsAtPeak);
}

// Where the seeds do not reach the filter, the LV2 output is the VST2
// edition's 64-bit result with one dither (0.914 units) and one rounding
// (0.5) added: within one float unit of that result rounded to float.
TEST(Vst2Edition, IsItsDoublePathDitheredOnce)
{
    Stereo<float> music = testhost::musicLike(16384, 13);
    for (std::vector<float>* channel : {&music.left, &music.right}) {
        for (float& x : *channel) {
            x = std::fabs(x) < 1e-6f ? 1e-6f : x;  // never below the quiet threshold
        }
    }
    Stereo<double> wide(music.frames());
    std::copy(music.left.begin(), music.left.end(), wide.left.begin());
    std::copy(music.right.begin(), music.right.end(), wide.right.begin());
    double overall = 0.0;
    for (const Preset& preset : kPresetTable) {
        testhost::Effect vst2;
        Instance lv2;
        setBoth(vst2, lv2, preset.values);
        const Stereo<double> y = testhost::renderDouble(vst2, wide, 512);
        const Stereo<float> out = lv2.render(music, {512});
        double largest = 0.0;
        for (std::size_t i = 0; i < music.frames(); ++i) {
            for (auto [exact, given] : {std::pair{y.left[i], out.left[i]}, std::pair{y.right[i], out.right[i]}}) {
                const double unit = floatUnit(exact);
                largest = std::max(largest, std::fabs(given - exact) / unit);
                ASSERT_LE(std::fabs(given - static_cast<float>(exact)), unit) << preset.name << " " << i;
            }
        }
        EXPECT_LE(largest, 1.4139) << preset.name;
        overall = std::max(overall, largest);
    }
    std::printf("largest distance from the 64-bit result: %.3f float units\n", overall);
}

// With Output at 0 the gain ramp reaches 0 at the end of the first block:
// from then on each edition gives its dither alone, at most 5.45e-8.
TEST(Vst2Edition, AtOutputZeroBothGiveTheirDitherAlone)
{
    testhost::Effect vst2;
    Instance lv2;
    ParameterValues quiet = defaultParameterValues();
    quiet.output = 0.0f;
    setBoth(vst2, lv2, quiet);
    const Stereo<float> music = testhost::musicLike(4096, 12);
    const Stereo<float> a = testhost::render(vst2, music, 512);
    const Stereo<float> b = lv2.render(music, {512});
    int nonZero = 0, differing = 0;
    for (std::size_t i = 512; i < music.frames(); ++i) {
        for (float x : {a.left[i], a.right[i], b.left[i], b.right[i]}) {
            ASSERT_LE(std::fabs(x), 5.45e-8f) << i;
            nonZero += x != 0.0f;
        }
        differing += a.left[i] != b.left[i];
    }
    EXPECT_GT(nonZero, 4 * 3000);
    EXPECT_GT(differing, 3000);  // the seeds are not the VST2 edition's
}
