// The fonts made at build time (view/fontgen writes their definition).
#pragma once

#include "view/font.h"

struct BuiltFont {
    FontRole role;
    int scalePercent;  // the view's scale they were made for, in per cent
    Font font;
};

extern const BuiltFont kBuiltFonts[];
extern const int kBuiltFontCount;
