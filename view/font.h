// The view's text: DejaVu Sans rasterized at build time (view/fontgen) into
// alpha bitmaps of the printable ASCII characters, a few pixel sizes for
// each role and scale, so the module needs no font library at run time.
#pragma once

#include <cstdint>

struct Glyph {
    std::uint8_t width, height;  // the bitmap's size
    std::int8_t left, top;       // from the pen to the bitmap's top left (top: above the baseline, negative)
    std::uint8_t advance;        // whole pixels to the next pen position
    std::uint32_t offset;        // into the font's alpha bytes, rows top to bottom
};

struct Font {
    int pixelSize;  // the em in pixels
    int ascent;     // the baseline below the top of a line
    int lineHeight;
    const Glyph* glyphs;  // ' ' to '~'
    const std::uint8_t* alpha;
};

enum class FontRole { label, value, title };

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;

// The font for a role at the view's scale: the nearest size made at build time.
const Font& fontFor(FontRole role, double scale);

// The width in pixels of a text drawn in the font.
int textWidth(const Font& font, const char* text);

// The glyph of a character; characters outside ASCII 32..126 draw as '?'.
const Glyph& glyphOf(const Font& font, char c);
