// The filter's response that the view draws: the engine's own filter, run
// over sines, has the gain the response function gives, its peak at the
// cutoff; and the curve drawn from it peaks there too.
#include "engine/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "view/editor.h"
#include "view/layout.h"
#include "view/palette.h"
#include "view/response_view.h"
#include "view/snapshot/no_host.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct Setting {
    float baseFrq, baseRes, rate;
};

// Settings with the envelope's pull switched off (MoveFrq and MoveRes at
// their middle), so the engine is a fixed filter of the resting coefficients.
const Setting kSettings[] = {
    {0.25f, 0.75f, 44100.0f}, {0.4f, 0.9f, 48000.0f}, {0.6f, 0.8f, 96000.0f},
    {0.15f, 0.95f, 22050.0f}, {0.5f, 0.6f, 192000.0f},
};

ParameterValues valuesOf(const Setting& s)
{
    ParameterValues v = defaultParameterValues();
    v.baseFrq = s.baseFrq;
    v.baseRes = s.baseRes;
    v.moveFrq = 0.5f;
    v.moveRes = 0.5f;
    v.output = 0.5f;
    return v;
}

// The engine's gain for a quiet sine of `hz`, in dB, once the filter has settled.
double engineGainDb(const ParameterValues& v, float rate, double hz)
{
    EngineState state = initialEngineState(1u, 2u);
    // The start of the sine rings at the cutoff and dies away with the time
    // constant 2 / (f d) frames: a sharp peak at a low rate needs long to settle.
    const FilterCoefficients c = restingCoefficients(v, rate);
    const int block = 512, measure = 40;
    const int settle = 60 + static_cast<int>(24.0 / (c.cutoff * c.damping) / block);
    const double amplitude = 1e-4;
    std::vector<double> left(block), right(block);
    double peak = 0.0;
    long n = 0;
    for (int b = 0; b < settle + measure; ++b) {
        for (int i = 0; i < block; ++i, ++n) {
            left[i] = right[i] = amplitude * std::sin(2.0 * kPi * hz * n / rate);
        }
        const double* in[2] = {left.data(), right.data()};
        double* out[2] = {left.data(), right.data()};
        processBlock(state, v, rate, in, out, block);
        if (b >= settle) {
            for (double y : left) {
                peak = std::fmax(peak, std::fabs(y));
            }
        }
    }
    return 20.0 * std::log10(peak / amplitude);
}

double curveDb(const ParameterValues& v, float rate, double hz)
{
    const FilterCoefficients c = restingCoefficients(v, rate);
    const double w = 2.0 * kPi * hz / rate;
    const double g = outputGainOf(v);
    return 10.0 * std::log10(responsePower(c, std::cos(w), std::sin(w)) * g * g);
}

TEST(Response, IsTheEnginesGainWithItsPeakAtTheCutoff)
{
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(::testing::Message() << "BaseFrq " << s.baseFrq << " BaseRes " << s.baseRes
                                          << " at " << s.rate << " Hz");
        const ParameterValues v = valuesOf(s);
        const double cutoff = cutoffHz(restingCoefficients(v, s.rate).cutoff, s.rate);
        ASSERT_GT(cutoff, 20.0);
        ASSERT_LT(cutoff, 0.45 * s.rate);
        const double atCutoff = engineGainDb(v, s.rate, cutoff);
        for (double ratio : {0.5, 0.92, 1.0, 1.08, 2.0}) {
            const double hz = cutoff * ratio;
            const double engine = ratio == 1.0 ? atCutoff : engineGainDb(v, s.rate, hz);
            EXPECT_NEAR(curveDb(v, s.rate, hz), engine, 0.05) << "at " << ratio << " x the cutoff";
            if (ratio != 1.0) {
                EXPECT_GT(atCutoff, engine) << "the peak is not at the cutoff";
            }
        }
    }
}

// The curve's highest pixel of the left channel's colour, as an x.
double drawnPeakX(const Editor& editor, const Rect& area)
{
    const PixelBuffer& p = editor.pixels();
    for (int y = area.y; y < area.y + area.height; ++y) {
        int sum = 0, count = 0;
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (p.pixels[static_cast<std::size_t>(y) * p.width + x] == palette::accent) {
                sum += x;
                ++count;
            }
        }
        if (count > 0) {
            return static_cast<double>(sum) / count + 0.5;
        }
    }
    return -1.0;
}

TEST(Response, DrawnCurvePeaksAtTheEnginesCutoffAtRestAndWhenMoved)
{
    for (double scale : {1.0, 2.0}) {
        for (const Setting& s : kSettings) {
            SCOPED_TRACE(::testing::Message() << "BaseFrq " << s.baseFrq << " at " << s.rate
                                              << " Hz, scale " << scale);
            NoHost host;
            Editor editor(host, scale);
            const Rect area = layoutAt(scale).responseArea;
            const ParameterValues v = valuesOf(s);
            for (const ParameterInfo& info : kParameterTable) {
                editor.hostValue(info.index, v.*info.field);
            }
            // The rate comes with the engine's points; a point then moves
            // the filter (the envelope pulled the cutoff up to 1.5 times)
            // and a later knob turn puts it back to rest.
            const FilterCoefficients rest = restingCoefficients(v, s.rate);
            MeterPoint p{};
            for (int c = 0; c < 2; ++c) {
                p.cutoff[c] = static_cast<float>(rest.cutoff * 1.5 > 1.2 ? 1.2 : rest.cutoff * 1.5);
                p.damping[c] = static_cast<float>(rest.damping);
            }
            p.sampleRate = s.rate;
            p.frames = kMeterFrames;
            editor.meter(p);
            editor.render();
            EXPECT_NEAR(drawnPeakX(editor, area),
                        ResponseView::xOfHz(area, cutoffHz(p.cutoff[0], s.rate), s.rate), 1.5 * scale);

            editor.hostValue(kOutput, 0.4f);
            editor.render();
            EXPECT_NEAR(drawnPeakX(editor, area),
                        ResponseView::xOfHz(area, cutoffHz(rest.cutoff, s.rate), s.rate), 1.5 * scale);
        }
    }
}

}  // namespace
