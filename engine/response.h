// The filter's response as the engine runs it: the state-variable filter of
// the channel stage (low-pass from the old band-pass state, band-pass from
// the new low-pass) for one setting of its cutoff and damping coefficients,
// and the settings the parameters give when the envelope is at rest. A view
// draws its curve from these functions and nothing else.
#pragma once

#include "params/parameters.h"

struct FilterCoefficients {
    double cutoff;   // the engine's f, clamped as the channel stage clamps it
    double damping;  // the engine's damping, clamped likewise
};

// The coefficients with the envelope at rest (no signal yet): the block
// set-up's base cutoff and damping under the channel stage's clamps.
FilterCoefficients restingCoefficients(const ParameterValues& values, float sampleRate);

// The output gain that the block set-up applies: Output / sqrt(base damping).
double outputGainOf(const ParameterValues& values);

// |H|^2 at the angle w (2 pi frequency / rate), given as cos w and sin w,
// of the output low - band / 2: the engine's output is low - sin(band / 2),
// which for the small signals of a response is low - band / 2. Without the
// output gain. Plain arithmetic only, the same bits on every platform.
double responsePower(FilterCoefficients coefficients, double cosW, double sinW);

// The cutoff coefficient's frequency in Hz: the filter's undamped natural
// frequency, rate / pi x asin(f / 2), where its peak sits.
double cutoffHz(double cutoff, double sampleRate);
