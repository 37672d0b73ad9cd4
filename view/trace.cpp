/*
 * Meter points are gathered into slots of equal length, kept in a ring, and drawn as a filled
 * envelope with two curves on top. add() folds a point into the open slot and copies that slot
 * into the ring once enough frames have passed; drawTrace() then reads the ring by age, newest at
 * the right. drawTraceStatic() paints the background, grid and legend and has to come first, since
 * drawTrace() clears nothing.
 */
#include "view/trace.h"

#include "engine/plain_math.h"
#include "engine/response.h"
#include "view/palette.h"

namespace {

constexpr double kLowHz = 20.0, kHighHz = 20000.0;
constexpr double kMaxResonance = 1000.0;  // 1 / the engine's least damping

// Logarithmic, so each decade takes a third of the height: 200 Hz gives t = 1/3. Frequencies
// outside 20 Hz to 20 kHz are held at the edges, and the 0.5 aims at the middle of a pixel row.
double frequencyY(const Rect& area, double hz)
{
    const double t = plain::log(hz / kLowHz) / plain::log(kHighHz / kLowHz);
    const double c = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return area.y + (1.0 - c) * (area.height - 1) + 0.5;
}

double resonanceY(const Rect& area, double damping)
{
    // Zero or negative damping counts as the sharpest resonance instead of being divided by.
    // Damping 0.1 gives q = 10 and t = 1/3; damping of 1 or more lands on the bottom row.
    const double q = damping > 0.0 ? 1.0 / damping : kMaxResonance;
    double t = plain::log(q) / plain::log(kMaxResonance);
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return area.y + (1.0 - t) * (area.height - 1) + 0.5;
}

}  // namespace

bool TraceHistory::add(const MeterPoint& p)
{
    const float rate = p.sampleRate > 0.0f ? p.sampleRate : 44100.0f;
    // At 44100 Hz a slot is 44100 * 4 / 600 = 294 frames.
    const double slotFrames = rate * kSeconds / kSlots;
    const float envelope = p.envelope[0] > p.envelope[1] ? p.envelope[0] : p.envelope[1];
    const float cutoff = p.cutoff[0] > p.cutoff[1] ? p.cutoff[0] : p.cutoff[1];
    const float damping = p.damping[0] < p.damping[1] ? p.damping[0] : p.damping[1];
    if (!opened) {
        open = TraceSlot{envelope, cutoff, damping, rate};
        opened = true;
    } else {
        open.envelope = envelope > open.envelope ? envelope : open.envelope;
        open.cutoff = cutoff > open.cutoff ? cutoff : open.cutoff;
        open.damping = damping < open.damping ? damping : open.damping;
        open.sampleRate = rate;
    }
    pending += p.frames;
    bool moved = false;
    // A long point can close several slots with the same values: from empty, 700 frames at 294 a
    // slot fill two and leave 112 pending.
    while (pending >= slotFrames) {
        newest = (newest + 1) % kSlots;
        ring[newest] = open;
        filled = filled < kSlots ? filled + 1 : kSlots;
        pending -= slotFrames;
        moved = true;
        // Lets the next values replace the slot's old ones; otherwise a past peak would be held
        // for good.
        opened = false;
    }
    if (!opened && pending > 0.0) {  // the point reaches into the next slot too
        open = TraceSlot{envelope, cutoff, damping, rate};
        opened = true;
    }
    return moved;
}

const TraceSlot& TraceHistory::slot(int age) const
{
    // The remainder of a negative number is negative, hence the added kSlots: newest 3 and age 5
    // give -2, then 598.
    return ring[((newest - age) % kSlots + kSlots) % kSlots];
}

void drawTraceStatic(Canvas& canvas, const Layout& l)
{
    const double s = l.scale;
    canvas.fill(l.trace, palette::frame);
    canvas.fill(l.traceArea, palette::panel);
    const Font& small = fontFor(FontRole::label, s);
    const double marks[] = {100.0, 1000.0, 10000.0};
    const char* names[] = {"100", "1k", "10k"};
    for (int i = 0; i < 3; ++i) {
        const int y = static_cast<int>(frequencyY(l.traceArea, marks[i]));
        canvas.fill(Rect{l.traceArea.x, y, l.traceArea.width, 1}, palette::grid);
        canvas.text(small, l.traceArea.x + l.traceArea.width + static_cast<int>(3 * s), y + static_cast<int>(4 * s),
                    names[i], palette::dimText);
    }
    const int baseline = l.trace.y + l.trace.height - static_cast<int>(4 * s);
    int x = l.traceArea.x + static_cast<int>(4 * s);
    const struct {
        const char* name;
        Colour colour;
    } legend[] = {{"envelope", palette::envelope}, {"cutoff", palette::accent}, {"resonance", palette::resonance}};
    for (const auto& item : legend) {
        canvas.fill(Rect{x, baseline - static_cast<int>(7 * s), static_cast<int>(8 * s), static_cast<int>(6 * s)},
                    item.colour);
        x += static_cast<int>(11 * s);
        canvas.text(small, x, baseline, item.name, palette::dimText);
        x += textWidth(small, item.name) + static_cast<int>(12 * s);
    }
    canvas.text(small, l.trace.x + l.trace.width - textWidth(small, "last 4 s") - static_cast<int>(4 * s),
                baseline, "last 4 s", palette::dimText);
}

void drawTrace(Canvas& canvas, const Layout& l, const TraceHistory& history, std::vector<Point>& points)
{
    const Rect& a = l.traceArea;
    const int count = history.count();
    if (count == 0) {
        return;
    }
    const double step = static_cast<double>(a.width) / TraceHistory::kSlots;
    const double right = a.x + a.width - 0.5;
    // The envelope as a filled area from the bottom, one pixel column at a
    // time, each the highest of the slots it covers (so no peak falls between).
    for (int px = 0; px < a.width; ++px) {
        // With 300 columns the rightmost covers ages 0 and 1 (next is 2). Above 600 columns next
        // can equal age, and the column then shows that one slot.
        const int age = (a.width - 1 - px) * TraceHistory::kSlots / a.width;
        if (age >= count) {
            continue;
        }
        const int next = (a.width - px) * TraceHistory::kSlots / a.width;
        double e = history.slot(age).envelope;
        for (int older = age + 1; older < next && older < count; ++older) {
            const double o = history.slot(older).envelope;
            e = o > e ? o : e;
        }
        e = e < 0.0 ? 0.0 : e > 1.0 ? 1.0 : e;
        const int height = static_cast<int>(e * (a.height - 1) + 0.5);
        canvas.fill(Rect{a.x + px, a.y + a.height - height, 1, height}, palette::envelope);
    }
    // The caller's vector keeps its capacity between draws, so this stops allocating once it has
    // held a full history.
    points.resize(static_cast<std::size_t>(count));
    for (int age = 0; age < count; ++age) {
        const TraceSlot& slot = history.slot(age);
        points[age] = Point{right - age * step, resonanceY(a, slot.damping)};
    }
    canvas.polyline(points.data(), count, 1.5 * l.scale, palette::resonance);
    for (int age = 0; age < count; ++age) {
        const TraceSlot& slot = history.slot(age);
        // The coefficient gives a frequency only together with a sample rate, so each slot uses
        // the rate stored with it.
        points[age] = Point{right - age * step, frequencyY(a, cutoffHz(slot.cutoff, slot.sampleRate))};
    }
    canvas.polyline(points.data(), count, 2.0 * l.scale, palette::accent);
}
