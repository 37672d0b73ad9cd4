/*
 * Picks a built-in font by role and scale, and looks up and measures its glyphs. Drawing and
 * measuring share glyphOf, so widths match the text drawn.
 */
#include "view/font.h"

#include "view/font_data.h"

const Font& fontFor(FontRole role, double scale)
{
    const BuiltFont* best = nullptr;
    double bestDistance = 0.0;
    for (int i = 0; i < kBuiltFontCount; ++i) {
        const BuiltFont& built = kBuiltFonts[i];
        if (built.role != role) {
            continue;
        }
        const double distance = scale * 100.0 - built.scalePercent;
        const double magnitude = distance < 0.0 ? -distance : distance;
        // On a tie the earlier table entry stays.
        if (!best || magnitude < bestDistance) {
            best = &built;
            bestDistance = magnitude;
        }
    }
    // Needs at least one built font for the role.
    return best->font;
}

const Glyph& glyphOf(const Font& font, char c)
{
    // Without the unsigned cast, bytes above 127 could turn negative.
    const int code = static_cast<unsigned char>(c);
    return font.glyphs[(code < kFirstGlyph || code > kLastGlyph ? '?' : code) - kFirstGlyph];
}

int textWidth(const Font& font, const char* text)
{
    int width = 0;
    for (const char* p = text; *p; ++p) {
        width += glyphOf(font, *p).advance;
    }
    return width;
}
