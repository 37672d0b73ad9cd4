/*
 * Turns base coordinates into pixel positions for one scale, and finds the knob whose cell holds a
 * point.
 */
#include "view/layout.h"

#include <cmath>

#include "view/editor.h"

namespace {

struct Scaler {
    double scale;
    int operator()(int base) const { return static_cast<int>(std::lround(base * scale)); }
    // Rounds the edges, not the width, so rectangles that share a base edge still meet. At 1.3 the
    // cell from 188 to 276 becomes 244 to 359, 115 wide, where rounding 88 alone would give 114
    // and leave a gap.
    Rect rect(int x, int y, int w, int h) const
    {
        const int left = (*this)(x), top = (*this)(y);
        return Rect{left, top, (*this)(x + w) - left, (*this)(y + h) - top};
    }
};

}  // namespace

Layout layoutAt(double requested)
{
    const double scale = usableScale(requested);
    const Scaler s{scale};
    Layout l;
    l.scale = scale;
    l.size = Editor::sizeAt(scale);
    l.titleX = s(14);
    l.titleBaseline = s(22);
    l.trace = s.rect(12, 32, 302, 176);
    l.traceArea = s.rect(13, 33, 274, 160);
    l.response = s.rect(326, 32, 302, 176);
    l.responseArea = s.rect(327, 33, 274, 160);
    for (int i = 0; i < kNumParameters; ++i) {
        KnobLayout& k = l.knobs[i];
        const int x = 12 + i * 88;
        k.cell = s.rect(x, 218, 88, 134);
        k.centreX = s(x + 44);
        k.centreY = s(218 + 62);
        k.radius = s(26);
        k.nameBaseline = s(218 + 16);
        k.valueBaseline = s(218 + 118);
    }
    return l;
}

// Cells exclude their right and bottom edges, so at 100 % x = 100 belongs to knob 1, not knob 0.
int controlAt(const Layout& layout, int x, int y)
{
    for (int i = kNumParameters - 1; i >= 0; --i) {  // the reverse of drawing order
        if (layout.knobs[i].cell.contains(x, y)) {
            return i;
        }
    }
    return -1;
}
