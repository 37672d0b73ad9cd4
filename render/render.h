// One render: an audio file through the effect, block by block, into another.
#pragma once

#include <string>

#include "render/plugin.h"
#include "render/progress.h"

struct RenderJob {
    std::string input;       // "-": standard input
    std::string output;      // "-": standard output
    std::string type;        // the output's container; empty: from its name
    std::string sampleType;  // empty: the input's
    int block = 512;
    bool doublePrecision = false;
    double tail = 0.0;       // seconds of silence after the input, in the same blocks
};

// Throws Failure; the output exists only if the whole render succeeded.
// Reading and writing run on threads of their own beside the calling thread,
// which processes; the effect sees the same blocks as in a plain loop.
void renderFile(Plugin& plugin, const RenderJob& job, Progress& progress);
