/*
 * Draws the filter's response curve in two layers. drawStatic paints the frame, grid and labels;
 * draw adds the cutoff lines, the curves and the cutoff text on top. Both place things through dbY
 * and xOfHz, which keeps curve and grid aligned. draw first calls prepare, whose sines and cosines
 * stay cached in the object between calls. The log axis needs a sample rate above 40 Hz, so that
 * Nyquist lies above its 20 Hz start.
 */
#include "view/response_view.h"

#include <cmath>
#include <cstdio>

#include "engine/plain_math.h"
#include "view/palette.h"

namespace {

constexpr double kLowHz = 20.0;

// Maps dB linearly to the centre of a pixel row, clamping what lies outside the range to the top
// or bottom row. In an area 145 high, 0 dB gives t = 30/72 and so y = a.y + 60.5.
double dbY(const Rect& a, double db)
{
    double t = (ResponseView::kTopDb - db) / (ResponseView::kTopDb - ResponseView::kBottomDb);
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return a.y + t * (a.height - 1) + 0.5;
}

// "cutoff 812 Hz", "cutoff 2.41 kHz", "cutoff 12.3 kHz": three figures, from
// whole numbers only, so the text is the same on every platform.
void cutoffText(double hz, char* text, std::size_t size)
{
    // The rounded value picks the unit, so 999.6 Hz shows as "1.00 kHz" and not as "1000 Hz".
    const long rounded = std::lround(hz);
    if (rounded < 1000) {
        std::snprintf(text, size, "cutoff %ld Hz", rounded);
    } else if (rounded < 10000) {
        const long tens = std::lround(hz / 10.0);
        // The padded remainder keeps its zero: 2050 Hz gives 205 tens and reads 2.05, not 2.5.
        std::snprintf(text, size, "cutoff %ld.%02ld kHz", tens / 100, tens % 100);
    } else {
        const long hundreds = std::lround(hz / 100.0);
        std::snprintf(text, size, "cutoff %ld.%ld kHz", hundreds / 10, hundreds % 10);
    }
}

}  // namespace

// Equal steps in column are equal ratios in frequency. At 48000 Hz the axis ends at 24000, and its
// middle is 20 * sqrt(1200), about 693 Hz. A width of 1 gives 20 Hz rather than a division by
// zero.
double ResponseView::columnHz(int column, int width, double sampleRate)
{
    const double nyquist = sampleRate * 0.5;
    const double t = width > 1 ? static_cast<double>(column) / (width - 1) : 0.0;
    return kLowHz * plain::exp(t * plain::log(nyquist / kLowHz));
}

// The inverse of columnHz, moved to the area's left edge and the pixel's centre. hz must be
// positive; it is not clamped, so a frequency off the axis gives an x outside the area.
double ResponseView::xOfHz(const Rect& a, double hz, double sampleRate)
{
    const double t = plain::log(hz / kLowHz) / plain::log(sampleRate * 0.5 / kLowHz);
    return a.x + t * (a.width - 1) + 0.5;
}

// Only width and rate decide these tables, so a change of gain or filter reuses them.
void ResponseView::prepare(int width, double sampleRate)
{
    if (width == preparedWidth && sampleRate == preparedRate) {
        return;
    }
    preparedWidth = width;
    preparedRate = sampleRate;
    cosines.resize(static_cast<std::size_t>(width));
    sines.resize(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        // The angle per sample in radians, reaching pi at the last column, which is Nyquist.
        const double w = 2.0 * plain::kPi * columnHz(i, width, sampleRate) / sampleRate;
        plain::sinCos(w, sines[i], cosines[i]);
    }
}

void ResponseView::drawStatic(Canvas& canvas, const Layout& l, double sampleRate)
{
    const double s = l.scale;
    const Rect& a = l.responseArea;
    canvas.fill(l.response, palette::frame);
    canvas.fill(a, palette::panel);
    const Font& small = fontFor(FontRole::label, s);
    for (int db = 24; db >= -36; db -= 12) {
        const int y = static_cast<int>(dbY(a, db));
        canvas.fill(Rect{a.x, y, a.width, 1}, db == 0 ? palette::frame : palette::grid);
        char text[8];
        std::snprintf(text, sizeof text, "%+d", db);
        canvas.text(small, a.x + a.width + static_cast<int>(3 * s), y + static_cast<int>(4 * s),
                    db == 0 ? "0 dB" : text, palette::dimText);
    }
    const double marks[] = {100.0, 1000.0, 10000.0};
    const char* names[] = {"100", "1k", "10k"};
    const int baseline = l.response.y + l.response.height - static_cast<int>(4 * s);
    for (int i = 0; i < 3; ++i) {
        // Such a mark would fall on or past the right edge: at a rate of 16000 Hz the 10k line is
        // left out.
        if (marks[i] >= sampleRate * 0.5) {
            continue;
        }
        const int x = static_cast<int>(xOfHz(a, marks[i], sampleRate));
        canvas.fill(Rect{x, a.y, 1, a.height}, palette::grid);
        canvas.text(small, x - textWidth(small, names[i]) / 2, baseline, names[i], palette::dimText);
    }
    canvas.text(small, a.x + static_cast<int>(2 * s), baseline, "Hz", palette::dimText);
}

void ResponseView::draw(Canvas& canvas, const Layout& l, const ResponseState& state)
{
    const Rect& a = l.responseArea;
    prepare(a.width, state.sampleRate);
    points.resize(static_cast<std::size_t>(a.width));
    // Squared because it multiplies a power: a gain of 2 becomes 4, which 10 * log10 turns into
    // about +6 dB.
    const double gain2 = state.gain * state.gain;
    // Right comes first so that the left curve is painted over it.
    const FilterCoefficients channels[2] = {state.right, state.left};
    const Colour colours[2] = {palette::accentDim, palette::accent};
    for (int c = 0; c < 2; ++c) {
        if (c == 0 && channels[0].cutoff == channels[1].cutoff && channels[0].damping == channels[1].damping) {
            continue;  // the right channel lies under the left
        }
        const double hz = cutoffHz(channels[c].cutoff, state.sampleRate);
        const double x = xOfHz(a, hz, state.sampleRate);
        canvas.blendRect(Rect{static_cast<int>(x), a.y, 1, a.height}, colours[c], 96);
        for (int i = 0; i < a.width; ++i) {
            const double power = responsePower(channels[c], cosines[i], sines[i]) * gain2;
            // The same x that xOfHz gives for this column's frequency, so the curve meets the
            // cutoff line at the right place.
            points[i] = Point{a.x + i + 0.5, dbY(a, 10.0 * plain::log10(power))};
        }
        canvas.polyline(points.data(), a.width, 2.0 * l.scale, colours[c]);
    }
    char text[64];
    // The text gives the left channel's cutoff, even when the right one differs.
    cutoffText(cutoffHz(state.left.cutoff, state.sampleRate), text, sizeof text);
    canvas.text(fontFor(FontRole::label, l.scale), a.x + static_cast<int>(6 * l.scale),
                a.y + static_cast<int>(16 * l.scale), text, palette::text);
}
