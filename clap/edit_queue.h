// The user's edits from the view to the audio side: CLAP lets a plug-in
// send its gesture and value events only from process or params.flush, so
// the UI thread queues them here and the next of those calls sends them.
// One writer (the UI thread), one reader (whichever thread the host runs
// process or flush on, never two at once); lock-free, nothing waits.
#pragma once

#include <cstdint>

#include "common/single_writer_ring.h"

struct Edit {
    std::uint16_t type;  // CLAP_EVENT_PARAM_GESTURE_BEGIN, _VALUE or _GESTURE_END
    std::uint32_t id;
    double value;  // for a value
};

class EditQueue {
public:
    // UI thread: false when the queue is full (the host has not processed
    // for a long while). A value leaves room for the gesture's end, so a
    // begun gesture can always be closed.
    bool push(const Edit& edit, bool isValue) { return edits.push(edit, isValue ? kKeptForEnds : 0); }

    // The audio side (process, or flush): the oldest edit not taken; false when none.
    bool pop(Edit& edit) { return edits.pop(edit); }

private:
    static constexpr std::uint32_t kKeptForEnds = 16;
    SingleWriterRing<Edit, 512> edits;
};
