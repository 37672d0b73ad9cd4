// What the windowless editor does with a user's input, as the reference for
// the editors that hosts open: the same layout and the same drag, no window.
#pragma once

#include <cstdlib>

#include "params/parameters.h"

// The centre of a parameter's knob in the view at 100 %, in its pixels.
struct KnobCentre {
    int x, y;
};
KnobCentre knobCentre(ParameterIndex index);

// The last value the editor reports for a vertical drag of `dy` pixels
// (negative: up) from the centre of a knob, every value at its default;
// -1 when it reports none.
float referenceDrag(ParameterIndex index, int dy);

// The scale a view takes where the host gives none: LUMPET_VIEW_SCALE when a
// run sets it (the editor tests' second run), else 100 % (an X server of the
// tests' own has no Xft.dpi, wine's screen is at 96 dpi).
inline double systemScaleOfThisRun()
{
    const char* forced = std::getenv("LUMPET_VIEW_SCALE");
    return forced != nullptr && *forced != '\0' ? std::atof(forced) : 1.0;
}
