// The view with no window: layout, the seven controls, the trace of the
// envelope moving the filter, the filter's response, hit testing and drawing
// into a pixel buffer. It knows no plug-in format and no window system; the
// same state gives the same pixels on every platform.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/meter.h"
#include "params/parameters.h"
#include "view/geometry.h"

// What the view asks of the edition around it (one implementation per
// format). Called on the UI thread only, from inside pointer handling.
class ViewHost {
public:
    virtual void beginEdit(ParameterIndex index) = 0;
    virtual void performEdit(ParameterIndex index, float value) = 0;  // value in 0..1
    virtual void endEdit(ParameterIndex index) = 0;
    // The view would like this size in pixels; true when the host took it.
    virtual bool requestResize(int width, int height) = 0;
    // Windows, where the window's own timer ticks the view: just before each
    // such tick, so the edition can hand over what changed (host values,
    // meter points). On Linux the edition's own tick does that first.
    virtual void beforeOwnTick() {}

protected:
    ~ViewHost() = default;
};

enum class PointerKind { press, move, release, wheel, leave };

// A pointer event in the view's pixels (the platform layer does no mapping).
struct PointerEvent {
    PointerKind kind;
    int x, y;
    int wheelSteps;       // wheel: + up, - down
    bool fine;            // Shift held: a finer drag or wheel step
    std::uint32_t timeMs; // the window system's time stamp; a double click is found from it
};

// 32-bit pixels 0x00RRGGBB, rows top to bottom, `width` pixels a row.
struct PixelBuffer {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

class Editor {
public:
    static constexpr int kBaseWidth = 640;   // at 100 %
    static constexpr int kBaseHeight = 360;

    // UI thread for everything. `scale` is 1 at 100 %, 2 at 200 %.
    Editor(ViewHost& host, double scale);
    ~Editor();  // ends a gesture still open
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    static Size sizeAt(double scale);
    Size size() const;
    void setScale(double scale);  // lays out again; the whole view is redrawn

    // A value the host set (automation, preset, undo, session): shown at the
    // next render; ignored for a parameter the user is dragging. Never reported back.
    void hostValue(ParameterIndex index, float value);
    // A meter point from the audio side, in the order taken.
    void meter(const MeterPoint& point);
    void pointer(const PointerEvent& event);

    // Draws what changed since the last render into pixels() and returns the
    // changed rectangle; an empty one when nothing changed (nothing is drawn).
    Rect render();
    void invalidateAll();
    const PixelBuffer& pixels() const;

private:
    struct State;
    // Implementation: view/editor.cpp and the files beside it.
    std::unique_ptr<State> state;
};
