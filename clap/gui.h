// The CLAP edition's editor: clap.gui over the view of view/, its ticks from
// the host's timer and fd support, and the user's edits as gesture and value
// events sent from the audio side.
#pragma once

#include "clap/instance.h"
#include "clap/interface/process.h"

// The records of clap.gui, clap.timer-support and clap.posix-fd-support
// (Linux only) for their ids, else null. Any thread.
const void* editorExtension(const char* id);

// Main thread, from destroy: the editor and its window, if the host left them.
void destroyEditor(Instance& instance);

// Audio thread from process, or whichever thread runs params.flush: applies
// the editor's queued edits to the values and hands them to the host as
// events at `time`. No allocation, lock or system call.
void sendEditorEdits(Instance& instance, const clap_output_events* out, std::uint32_t time);

// Audio thread at the end of process, or whichever thread runs params.flush:
// the values the engine runs with, for an editor that listens. No
// allocation, lock or system call.
void publishToEditor(Instance& instance);
