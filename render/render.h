// One render: an audio file through the effect, block by block, into another.
#pragma once

#include <string>

#include "render/plugin.h"

struct RenderJob {
    std::string input;
    std::string output;
    std::string sampleType;  // empty: the input's
    int block = 512;
    bool doublePrecision = false;
    double tail = 0.0;       // seconds of silence after the input, in the same blocks
};

// Throws Failure; the output exists only if the whole render succeeded.
void renderFile(Plugin& plugin, const RenderJob& job);

// From now on SIGINT and SIGTERM end a render cleanly (no output is left).
void stopRendersOnSignals();
