// The fonts made at build time (view/fontgen writes their definition).
#pragma once

#include "view/font.h"

struct BuiltFont {
    FontRole role;
    int scaleTenths;  // the view's scale x 10 they were made for
    Font font;
};

extern const BuiltFont kBuiltFonts[];
extern const int kBuiltFontCount;
