// A vertical drag on a control: up raises the value, in normalised units
// per pixel of the view at 100 % (pointer moves are divided by the scale),
// ten times finer while Shift is held. Moves are taken one by one, so
// pressing or releasing Shift mid-drag changes only the steps that follow.
#pragma once

class VerticalDrag {
public:
    static constexpr double kPerPixel = 1.0 / 200.0;
    static constexpr double kFinePerPixel = 1.0 / 2000.0;

    void press(int y, float value)
    {
        lastY = y;
        position = value;
    }

    // The value after a move to `y`, clipped to 0..1.
    float move(int y, bool fine, double scale)
    {
        const double pixels = (lastY - y) / scale;
        lastY = y;
        position += pixels * (fine ? kFinePerPixel : kPerPixel);
        position = position < 0.0 ? 0.0 : position > 1.0 ? 1.0 : position;
        return static_cast<float>(position);
    }

private:
    int lastY = 0;
    double position = 0.0;
};
