// A small rasterizer over the view's pixel buffer: filled rectangles and
// discs, anti-aliased polylines, text from the built-in fonts, and copies
// from a cached layer, all clipped to one rectangle. Integer blending and
// plain double arithmetic only, so one state gives the same pixels anywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "view/editor.h"
#include "view/font.h"
#include "view/geometry.h"

using Colour = std::uint32_t;  // 0x00RRGGBB

struct Point {
    double x, y;
};

class Canvas {
public:
    // Draws into `buffer` within `clip` (cut to the buffer); `scratch` is the
    // coverage memory for polylines, kept by the caller between frames.
    Canvas(PixelBuffer& buffer, Rect clip, std::vector<std::uint8_t>& scratch);

    Rect clip() const { return area; }
    void fill(Rect r, Colour colour);
    // `alpha` 0..256 over what is there.
    void blend(int x, int y, Colour colour, int alpha);
    void blendRect(Rect r, Colour colour, int alpha);
    void disc(double cx, double cy, double radius, Colour colour);
    // A line of `width` pixels through the points, each pixel covered once
    // (no darker joints).
    void polyline(const Point* points, int count, double width, Colour colour);
    void line(Point a, Point b, double width, Colour colour);
    // `x` is the pen's start, `baseline` the text's baseline.
    void text(const Font& font, int x, int baseline, const char* text, Colour colour);
    void copyFrom(const PixelBuffer& layer, Rect r);

private:
    PixelBuffer& buffer;
    Rect area;
    std::vector<std::uint8_t>& coverage;
};

// The rectangle common to both; empty when they do not meet.
Rect intersection(const Rect& a, const Rect& b);

constexpr Colour mix(Colour a, Colour b, int alpha)  // alpha 0..256 of b over a
{
    const auto channel = [](Colour x, Colour y, int shift, int t) {
        const int cx = static_cast<int>((x >> shift) & 0xffu);
        const int cy = static_cast<int>((y >> shift) & 0xffu);
        return static_cast<Colour>((cy * t + cx * (256 - t)) >> 8) << shift;
    };
    return channel(a, b, 16, alpha) | channel(a, b, 8, alpha) | channel(a, b, 0, alpha);
}
