// Sizes and rectangles in pixels, knowing nothing of any window.
#pragma once

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& o) const
    {
        if (o.empty()) {
            return *this;
        }
        if (empty()) {
            return o;
        }
        const int left = x < o.x ? x : o.x;
        const int top = y < o.y ? y : o.y;
        const int right = x + width > o.x + o.width ? x + width : o.x + o.width;
        const int bottom = y + height > o.y + o.height ? y + height : o.y + o.height;
        return Rect{left, top, right - left, bottom - top};
    }
};
