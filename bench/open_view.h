// An editor open while the benchmark's thread processes, as in a host: made,
// attached to an X window and ticked every 16 ms on a UI thread of its own
// (DISPLAY must name an X server: run under tests/support/with-xvfb), so
// that its ticks drain the meter ring and draw while blocks are timed.
#pragma once

#include <atomic>
#include <thread>

#include "clap/interface/gui.h"
#include "vst3/interface/controller.h"

// The VST3 editor of `controller`, open from construction to destruction.
class OpenVst3View {
public:
    explicit OpenVst3View(vst3::IEditController* controller);
    ~OpenVst3View();

private:
    std::atomic<bool> opened{false}, stop{false};
    std::thread ui;
};

// A host record that offers timer support, for a CLAP instance whose editor
// the benchmark opens; then the editor of `plugin`, open until destruction.
const clap_host* clapHostWithTimers();
class OpenClapView {
public:
    explicit OpenClapView(const clap_plugin* plugin);
    ~OpenClapView();

private:
    std::atomic<bool> opened{false}, stop{false};
    std::thread ui;
};
