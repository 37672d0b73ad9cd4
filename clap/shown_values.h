// The values the audio side runs with, for the editor on the main thread:
// CLAP hands a host's changes (automation, a value it sets) only to process
// and params.flush, so while the plug-in is active the editor learns them
// from here. One writer at a time (process or flush, never both at once).
#pragma once

#include <atomic>

#include "params/parameters.h"

class ShownValues {
public:
    // The audio side, at the end of process or flush while an editor
    // listens, and the main thread in activate (before any process). No
    // allocation, lock or system call.
    void publish(const ParameterValues& values)
    {
        for (const ParameterInfo& parameter : kParameterTable) {
            slots[parameter.index].store(values.*parameter.field, std::memory_order_relaxed);
        }
    }

    // Main thread: the values published last. Each value is whole; a set
    // may mix two blocks' for one tick.
    ParameterValues read() const
    {
        ParameterValues values{};
        for (const ParameterInfo& parameter : kParameterTable) {
            values.*parameter.field = slots[parameter.index].load(std::memory_order_relaxed);
        }
        return values;
    }

private:
    std::atomic<float> slots[kNumParameters] = {};
};
