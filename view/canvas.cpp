/*
 * Draws shapes, text and layer copies into a pixel buffer inside one clip rectangle. The
 * constructor cuts that clip to the buffer, and drawing stays within the resulting area, which
 * keeps the row arithmetic in bounds. Discs, lines and text work out a coverage from 0 to 256 per
 * pixel and hand it to blend, while fill and copyFrom overwrite rows directly. Polylines first
 * gather coverage in the caller's scratch vector.
 */
#include "view/canvas.h"

#include <cmath>
#include <cstring>

namespace {

// A cast alone rounds towards zero; -0.5 must land in pixel -1, not 0.
int floorToInt(double v) { return static_cast<int>(std::floor(v)); }

// How much of a pixel whose centre lies `distance` from a line's middle a
// line of half width `half` covers, 0..256.
int coverageAt(double distance, double half)
{
    // The edge is a ramp one pixel wide, centred on the half width. With half 1.0, a pixel centre
    // 1.25 away gives c = 0.25 and coverage 64.
    const double c = half + 0.5 - distance;
    if (c <= 0.0) {
        return 0;
    }
    if (c >= 1.0) {
        return 256;
    }
    return static_cast<int>(c * 256.0);
}

}  // namespace

Rect intersection(const Rect& a, const Rect& b)
{
    const int left = a.x > b.x ? a.x : b.x;
    const int top = a.y > b.y ? a.y : b.y;
    const int right = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    const int bottom = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    // Right and bottom are exclusive, so rectangles that merely touch give the empty Rect.
    if (right <= left || bottom <= top) {
        return Rect{};
    }
    return Rect{left, top, right - left, bottom - top};
}

Canvas::Canvas(PixelBuffer& b, Rect clip, std::vector<std::uint8_t>& scratch)
    : buffer(b), area(intersection(clip, Rect{0, 0, b.width, b.height})), coverage(scratch)
{
}

void Canvas::fill(Rect r, Colour colour)
{
    const Rect c = intersection(r, area);
    for (int y = c.y; y < c.y + c.height; ++y) {
        std::uint32_t* row = &buffer.pixels[static_cast<std::size_t>(y) * buffer.width];
        for (int x = c.x; x < c.x + c.width; ++x) {
            row[x] = colour;
        }
    }
}

void Canvas::blend(int x, int y, Colour colour, int alpha)
{
    if (alpha <= 0 || !area.contains(x, y)) {
        return;
    }
    std::uint32_t& pixel = buffer.pixels[static_cast<std::size_t>(y) * buffer.width + x];
    pixel = alpha >= 256 ? colour : mix(pixel, colour, alpha);
}

void Canvas::blendRect(Rect r, Colour colour, int alpha)
{
    const Rect c = intersection(r, area);
    for (int y = c.y; y < c.y + c.height; ++y) {
        for (int x = c.x; x < c.x + c.width; ++x) {
            blend(x, y, colour, alpha);
        }
    }
}

void Canvas::disc(double cx, double cy, double radius, Colour colour)
{
    const Rect box = intersection(Rect{floorToInt(cx - radius) - 1, floorToInt(cy - radius) - 1,
                                       floorToInt(2.0 * radius) + 3, floorToInt(2.0 * radius) + 3},
                                  area);
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // Works out as radius + 0.5 - distance, the same ramp as a line's edge: with radius 5,
            // a pixel centre 5 away gets 128.
            blend(x, y, colour, coverageAt(distance - radius + 0.5, 0.5));
        }
    }
}

void Canvas::polyline(const Point* points, int count, double width, Colour colour)
{
    if (count < 2) {
        return;
    }
    const double half = width * 0.5;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = points[i].x < minX ? points[i].x : minX;
        maxX = points[i].x > maxX ? points[i].x : maxX;
        minY = points[i].y < minY ? points[i].y : minY;
        maxY = points[i].y > maxY ? points[i].y : maxY;
    }
    const int pad = static_cast<int>(half) + 2;
    const Rect box = intersection(Rect{floorToInt(minX) - pad, floorToInt(minY) - pad,
                                       floorToInt(maxX) - floorToInt(minX) + 2 * pad + 1,
                                       floorToInt(maxY) - floorToInt(minY) + 2 * pad + 1},
                                  area);
    if (box.empty()) {
        return;
    }
    // Sized to box alone, so rows and columns are indexed relative to box.y and box.x.
    coverage.assign(static_cast<std::size_t>(box.width) * box.height, 0);
    for (int i = 0; i + 1 < count; ++i) {
        const Point a = points[i], b = points[i + 1];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length2 = ex * ex + ey * ey;
        // The extent can floor one pixel short: from 0.9 to 2.1 it is 1.2, floored to 1, yet the
        // ends lie in pixels 0 and 2. Adding 2 to the size keeps the full pad on the far side.
        const Rect seg = intersection(
            Rect{floorToInt(a.x < b.x ? a.x : b.x) - pad, floorToInt(a.y < b.y ? a.y : b.y) - pad,
                 floorToInt(ex < 0 ? -ex : ex) + 2 * pad + 2, floorToInt(ey < 0 ? -ey : ey) + 2 * pad + 2},
            box);
        for (int y = seg.y; y < seg.y + seg.height; ++y) {
            std::uint8_t* row = &coverage[static_cast<std::size_t>(y - box.y) * box.width];
            for (int x = seg.x; x < seg.x + seg.width; ++x) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                // t is the nearest point's place along the segment, 0 at a and 1 at b. Clamping it
                // rounds the line's ends; a segment of no length takes t = 0 and becomes a round
                // dot, with no division by zero.
                double t = length2 > 0.0 ? (px * ex + py * ey) / length2 : 0.0;
                t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
                const double dx = px - t * ex, dy = py - t * ey;
                const int c = coverageAt(std::sqrt(dx * dx + dy * dy), half);
                // 256 does not fit a byte, so 255 stands for full and becomes 256 again when
                // blended.
                const int stored = c >= 256 ? 255 : c;
                // Keeps the larger coverage instead of the sum, so segments that overlap at a
                // joint do not darken it: 128 and 100 leave 128.
                if (stored > row[x - box.x]) {
                    row[x - box.x] = static_cast<std::uint8_t>(stored);
                }
            }
        }
    }
    for (int y = box.y; y < box.y + box.height; ++y) {
        const std::uint8_t* row = &coverage[static_cast<std::size_t>(y - box.y) * box.width];
        for (int x = box.x; x < box.x + box.width; ++x) {
            const int c = row[x - box.x];
            blend(x, y, colour, c == 255 ? 256 : c);
        }
    }
}

void Canvas::line(Point a, Point b, double width, Colour colour)
{
    const Point points[2] = {a, b};
    polyline(points, 2, width, colour);
}

void Canvas::text(const Font& font, int x, int baseline, const char* text, Colour colour)
{
    for (const char* p = text; *p; ++p) {
        const Glyph& g = glyphOf(font, *p);
        const std::uint8_t* alpha = font.alpha + g.offset;
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                // Alpha bytes end at 255, which is raised to 256 so that solid glyph pixels take
                // the exact colour.
                const int a = alpha[row * g.width + col];
                blend(x + g.left + col, baseline + g.top + row, colour, a == 255 ? 256 : a);
            }
        }
        x += g.advance;
    }
}

void Canvas::copyFrom(const PixelBuffer& layer, Rect r)
{
    // Pixels keep their position from layer to buffer. The layer must not be the buffer drawn
    // into, as memcpy forbids overlap.
    const Rect c = intersection(intersection(r, area), Rect{0, 0, layer.width, layer.height});
    for (int y = c.y; y < c.y + c.height; ++y) {
        std::memcpy(&buffer.pixels[static_cast<std::size_t>(y) * buffer.width + c.x],
                    &layer.pixels[static_cast<std::size_t>(y) * layer.width + c.x],
                    static_cast<std::size_t>(c.width) * sizeof(std::uint32_t));
    }
}
