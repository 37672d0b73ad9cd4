// The built-in demo: a deterministic drums-and-bass signal, rendered through
// the effect, with spectrograms of both files where sox is installed.
#pragma once

#include <string>
#include <vector>

#include "render/plugin.h"
#include "render/render.h"

struct DemoSetting {
    const char* name;
    float value;
};

// Lumpet's settings for the demo: a low base cutoff that the envelope opens
// upwards, with some resonance, so every hit audibly sweeps the filter.
const std::vector<DemoSetting>& lumpetDemoSettings();

// Writes DIR/demo-in.wav, renders it into DIR/demo-out.wav with `job`'s block,
// precision and tail, and draws DIR/demo-in.png and DIR/demo-out.png.
// Prints what it wrote on standard output. Throws Failure.
void runDemo(Plugin& plugin, const std::string& folder, RenderJob job);
