// The filter's response now: magnitude in dB over a log frequency axis from
// 20 Hz to the rate's Nyquist frequency, one point per pixel column, from
// the engine's own response function (engine/response.h), with a mark at
// the cutoff. Left channel bright, right channel behind it.
#pragma once

#include <vector>

#include "engine/response.h"
#include "view/canvas.h"
#include "view/layout.h"

struct ResponseState {
    FilterCoefficients left, right;
    double gain;
    double sampleRate;
    bool operator==(const ResponseState& o) const
    {
        return left.cutoff == o.left.cutoff && left.damping == o.left.damping &&
               right.cutoff == o.right.cutoff && right.damping == o.right.damping && gain == o.gain &&
               sampleRate == o.sampleRate;
    }
};

class ResponseView {
public:
    static constexpr double kTopDb = 30.0;
    static constexpr double kBottomDb = -42.0;

    void drawStatic(Canvas& canvas, const Layout& layout, double sampleRate);
    void draw(Canvas& canvas, const Layout& layout, const ResponseState& state);

    // The column's frequency in Hz and the x of a frequency, on the axis.
    static double columnHz(int column, int width, double sampleRate);
    static double xOfHz(const Rect& area, double hz, double sampleRate);

private:
    void prepare(int width, double sampleRate);
    int preparedWidth = 0;
    double preparedRate = 0.0;
    std::vector<double> cosines, sines;
    std::vector<Point> points;
};
