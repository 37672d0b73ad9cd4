// Many renders in one run: the jobs a command line asks for, and the pool of
// threads that renders them several at once, each file in its own instance
// of the effect, so that each output is what a run of its own would write.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "render/options.h"
#include "render/plugin.h"
#include "render/render.h"

// What every job of the command line shares: block, precision, tail, types.
RenderJob commonJob(const Options& options);

// The jobs of a command line: INPUT OUTPUT, or each INPUT into --out-dir
// under its own name (the extension --type names, if given). Throws
// UsageFailure, naming the files, for two inputs of one output name, an
// output that is one of the inputs, or outputs that exist already (unless
// --force). Touches no file.
std::vector<RenderJob> planJobs(const Options& options);

// Files rendered at once: --jobs, else one per processor this program may use.
int workerCount(const Options& options);

// A fresh instance, set up as the command line says. Called on one thread,
// one instance at a time: instances draw their dither seeds from rand() as
// they are made.
using MakeInstance = std::function<std::unique_ptr<Plugin>()>;

// Renders every job, `workers` at once, the first in `first`, every other in
// an instance `make` gives. A file that fails fails alone: one line on
// standard error, the others still rendered. Stops early when a stop is asked
// for. True if every output was written.
bool renderAll(const std::vector<RenderJob>& jobs, int workers, std::unique_ptr<Plugin> first,
               const MakeInstance& make);
