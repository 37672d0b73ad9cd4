// Build-time tool, run on the build machine: rasterizes the printable ASCII
// characters of the given TrueType fonts with FreeType at the sizes the view
// uses, and writes them as a C++ source of alpha bitmaps (view/font.h).
// Light hinting snaps the outlines to the pixel grid vertically only, which
// keeps small text crisp without distorting the letters' widths.
// usage: fontgen REGULAR.ttf BOLD.ttf OUTPUT.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Role, em size at 100 %, which face; made at the scales below.
struct Size {
    const char* role;
    int em;
    bool bold;
};
constexpr Size kSizes[] = {{"label", 11, false}, {"value", 12, false}, {"title", 15, true}};
constexpr int kScalePercents[] = {100, 125, 150, 175, 200};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen REGULAR.ttf BOLD.ttf OUTPUT.cpp\n");
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "fontgen: cannot start FreeType\n");
        return 1;
    }
    FT_Face faces[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(library, argv[1 + i], 0, &faces[i]) != 0) {
            std::fprintf(stderr, "fontgen: cannot read %s\n", argv[1 + i]);
            return 1;
        }
    }
    std::string out =
        "// Made by view/fontgen from DejaVu Sans (fonts-dejavu-core) with FreeType; do not edit.\n"
        "#include \"view/font_data.h\"\n\nnamespace {\n\n";
    std::string table;
    int fontCount = 0;
    for (const Size& size : kSizes) {
        for (int percent : kScalePercents) {
            FT_Face face = faces[size.bold ? 1 : 0];
            const int em = (size.em * percent + 50) / 100;
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
                std::fprintf(stderr, "fontgen: cannot size the face to %d pixels\n", em);
                return 1;
            }
            const int pxAscent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
            const int pxLine = static_cast<int>((face->size->metrics.height + 63) >> 6);
            std::string alpha, glyphs;
            unsigned offset = 0;
            for (int c = 32; c <= 126; ++c) {
                if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
                    std::fprintf(stderr, "fontgen: cannot render character %d\n", c);
                    return 1;
                }
                const FT_GlyphSlot g = face->glyph;
                const int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
                char line[160];
                std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %u},\n", w, h, g->bitmap_left,
                              -g->bitmap_top, static_cast<int>((g->advance.x + 32) >> 6), offset);
                glyphs += line;
                for (int row = 0; row < h; ++row) {
                    for (int col = 0; col < w; ++col) {
                        const unsigned i = offset + static_cast<unsigned>(row * w + col);
                        alpha += std::to_string(g->bitmap.buffer[row * g->bitmap.pitch + col]) +
                                 (i % 24 == 23 ? ",\n" : ",");
                    }
                }
                offset += static_cast<unsigned>(w * h);
            }
            const std::string n = std::to_string(fontCount);
            out += "const std::uint8_t kAlpha" + n + "[] = {\n" + alpha + "0};\n";
            out += "const Glyph kGlyphs" + n + "[] = {\n" + glyphs + "};\n\n";
            table += "    {FontRole::" + std::string(size.role) + ", " + std::to_string(percent) + ", {" +
                     std::to_string(em) + ", " + std::to_string(pxAscent) + ", " + std::to_string(pxLine) +
                     ", kGlyphs" + n + ", kAlpha" + n + "}},\n";
            ++fontCount;
        }
    }
    out += "}  // namespace\n\nconst BuiltFont kBuiltFonts[] = {\n" + table + "};\n";
    out += "const int kBuiltFontCount = " + std::to_string(fontCount) + ";\n";
    FT_Done_Face(faces[0]);
    FT_Done_Face(faces[1]);
    FT_Done_FreeType(library);
    FILE* file = std::fopen(argv[3], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
