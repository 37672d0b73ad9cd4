// Where everything sits at a scale: the one set of rectangles that drawing
// and hit testing both read. Base sizes are at 100 %.
#pragma once

#include "params/parameters.h"
#include "view/geometry.h"

struct KnobLayout {
    Rect cell;       // the control's whole rectangle: what a press hits and what redraws
    int centreX, centreY, radius;
    int nameBaseline, valueBaseline;
};

struct Layout {
    double scale = 1.0;
    Size size;
    Rect trace, traceArea;        // the panel and its plot, the axis labels to its right
    Rect response, responseArea;
    KnobLayout knobs[kNumParameters];
    int titleBaseline = 0, titleX = 0;
};

// The scale the view is drawn at for the one asked for: 1 to 4 (the fonts
// are made from 100 %), a NaN as 1.
constexpr double usableScale(double scale)
{
    return scale >= 1.0 ? (scale <= 4.0 ? scale : 4.0) : 1.0;
}

// The rectangles at usableScale(scale).
Layout layoutAt(double scale);

// The control under a point, or -1: the one pure function a press or a
// wheel step is routed by.
int controlAt(const Layout& layout, int x, int y);
