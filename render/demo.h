// The built-in demo: a deterministic drums-and-bass signal, rendered through
// the effect, with spectrograms of both files where sox is installed.
#pragma once

#include <string>
#include <vector>

#include "render/demo_signal.h"
#include "render/plugin.h"
#include "render/render.h"

// Writes DIR/demo-in.wav, renders it into DIR/demo-out.wav with `job`'s block,
// precision and tail, and draws DIR/demo-in.png and DIR/demo-out.png.
// Prints what it wrote on standard output. Throws Failure.
void runDemo(Plugin& plugin, const std::string& folder, RenderJob job);
