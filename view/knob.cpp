/*
 * Draws one knob in two passes that share the same angles, so the value's arc lies exactly on the
 * track. Positions and the radius come from KnobLayout already in pixels, while stroke widths and
 * insets are base sizes multiplied by scale here.
 */
#include "view/knob.h"

#include "engine/plain_math.h"
#include "view/palette.h"

namespace {

constexpr double kSweep = 1.5 * plain::kPi;  // 270 degrees
constexpr double kStart = -0.75 * plain::kPi;  // from straight up, clockwise
constexpr int kArcSteps = 48;

// The point at `angle` (clockwise from straight up) on a circle round the knob's centre.
Point onCircle(const KnobLayout& k, double radius, double angle)
{
    double s, c;
    plain::sinCos(angle, s, c);
    // Screen y grows downwards, so the cosine is subtracted: angle 0 lands straight above the
    // centre, and kStart at the lower left.
    return Point{k.centreX + radius * s, k.centreY - radius * c};
}

void arc(Canvas& canvas, const KnobLayout& k, double radius, double from, double to, double width,
         Colour colour)
{
    Point points[kArcSteps + 1];
    // Segments are in proportion to the angle covered. The + 1 keeps a tiny arc from dividing by
    // zero below; a full sweep would get 49, and the cap of 48 keeps steps + 1 points within the
    // array.
    int steps = static_cast<int>(kArcSteps * (to - from) / kSweep) + 1;
    steps = steps > kArcSteps ? kArcSteps : steps;
    for (int i = 0; i <= steps; ++i) {
        points[i] = onCircle(k, radius, from + (to - from) * i / steps);
    }
    canvas.polyline(points, steps + 1, width, colour);
}

void centred(Canvas& canvas, const Font& font, int centreX, int baseline, const char* text, Colour colour)
{
    canvas.text(font, centreX - textWidth(font, text) / 2, baseline, text, colour);
}

}  // namespace

void drawKnobStatic(Canvas& canvas, const KnobLayout& k, const char* name, double scale)
{
    centred(canvas, fontFor(FontRole::label, scale), k.centreX, k.nameBaseline, name, palette::dimText);
    arc(canvas, k, k.radius, kStart, kStart + kSweep, 4.0 * scale, palette::knobTrack);
    canvas.disc(k.centreX, k.centreY, k.radius - 7.0 * scale, palette::knobFace);
}

void drawKnobValue(Canvas& canvas, const KnobLayout& k, const ParameterValue& value, bool active,
                   double scale)
{
    const double v = value.value();
    const double angle = kStart + kSweep * v;
    if (v > 0.0) {
        arc(canvas, k, k.radius, kStart, angle, 4.0 * scale, palette::accent);
    }
    // The pointer stops 2 scaled pixels inside the edge of the face.
    canvas.line(onCircle(k, k.radius * 0.2, angle), onCircle(k, k.radius - 9.0 * scale, angle),
                2.5 * scale, active ? palette::accent : palette::text);
    centred(canvas, fontFor(FontRole::value, scale), k.centreX, k.valueBaseline, value.text(),
            active ? palette::accent : palette::text);
}
