// The view as an edition opens it: the editor in a child window of the
// host's. Each format's page of glue owns one per open view and calls
// nothing else of view/.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/meter.h"
#include "params/parameters.h"
#include "view/editor.h"
#include "view/geometry.h"

class PlatformWindow;

class LumpetView {
public:
    // UI thread for everything. No window until open().
    LumpetView(ViewHost& host, double scale);
    ~LumpetView();  // closes the window if it is open

    static Size sizeAt(double scale);
    // The scale the system suggests, for a host that gives none (Xft.dpi / 96
    // on X11, the screen's on Windows; LUMPET_VIEW_SCALE over it). Read once
    // a process: hosts make throw-away views, which must stay cheap.
    static double systemScale();
    Size size() const;
    void setScale(double scale);  // a window that is open takes the new size

    bool open(std::uintptr_t parent);  // a child of the host's X11 Window or HWND
    void close();
    bool isOpen() const;
    std::uintptr_t window() const;  // the child's handle (LV2's widget); 0 when closed
    int eventFd() const;            // the X connection's fd for a host's run loop; -1 where none

    // About 60 times a second on Linux (the host's timer or idle call; on
    // Windows the window's own timer calls it): handles pending window
    // events, then draws and blits what changed, or nothing.
    void tick();

    void hostValue(ParameterIndex index, float value);
    void meter(const MeterPoint& point);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
