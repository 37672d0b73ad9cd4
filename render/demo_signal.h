// The demo's input and settings, apart from files and plug-ins, so the
// view's snapshot can run the engine over the same signal the demo renders.
#pragma once

#include <vector>

constexpr double kDemoRate = 44100.0;

struct DemoSetting {
    const char* name;
    float value;
};

// Lumpet's settings for the demo: a low base cutoff that the envelope opens
// upwards, with some resonance, so every hit audibly sweeps the filter.
const std::vector<DemoSetting>& lumpetDemoSettings();

// The demo input: four bars of drums and a bass line at kDemoRate, then half
// a second of silence; the same samples on every run.
void synthesiseDemo(std::vector<float>& left, std::vector<float>& right);
