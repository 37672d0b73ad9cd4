#include "engine/response.h"

#include <cmath>

#include "engine/channel_stage.h"
#include "engine/coefficients.h"
#include "engine/plain_math.h"

FilterCoefficients restingCoefficients(const ParameterValues& values, float sampleRate)
{
    const double scale = overallScaleOf(engineSampleRate(sampleRate));
    const double base = baseCutoffOf(values.baseFrq, scale);
    const double cutoff = std::fmin(std::fmax(base, minCutoffOf(scale)), kMaxCutoff);
    const double damping =
        std::fmin(std::fmax(baseDampingOf(values.baseRes, kMinDamping), kMinDamping), 1.0);
    return FilterCoefficients{cutoff, damping};
}

double outputGainOf(const ParameterValues& values)
{
    return values.output / std::sqrt(baseDampingOf(values.baseRes, kMinDamping));
}

// With u = 1/z, the recurrence low' = low + f band, band' = band + f (d x -
// low' - d band) gives band = f d (1 - u) x / D and low = f^2 d u x / D, where
// D = (1 - u)(1 - (1 - f d) u) + f^2 u. The output low - band / 2 is then
// f d (f u - (1 - u) / 2) x / D.
double responsePower(FilterCoefficients c, double cosW, double sinW)
{
    const double f = c.cutoff, d = c.damping;
    const double ur = cosW, ui = -sinW;         // u = e^-jw
    const double mr = 1.0 - ur, mi = -ui;       // 1 - u
    const double a = 1.0 - f * d;
    const double pr = 1.0 - a * ur, pi = -a * ui;  // 1 - a u
    const double dr = (mr * pr - mi * pi) + f * f * ur;
    const double di = (mr * pi + mi * pr) + f * f * ui;
    const double nr = f * ur - 0.5 * mr, ni = f * ui - 0.5 * mi;
    const double scale = f * d;
    return scale * scale * (nr * nr + ni * ni) / (dr * dr + di * di);
}

double cutoffHz(double cutoff, double sampleRate)
{
    return sampleRate / plain::kPi * plain::asin(0.5 * cutoff);
}
