// A host's input event list read as the parameter changes it holds.
#pragma once

#include <cstdint>

#include "clap/interface/process.h"
#include "common/split_block.h"

// Walks the list in its order and yields each core parameter-value event
// as a change, for processSplitBlock. Events of other spaces or types, and
// parameter events shorter than their record, are skipped by their size
// without reading past it. A null list holds no events. Any thread; no
// allocation, lock or system call.
class ParameterEvents {
public:
    explicit ParameterEvents(const clap_input_events* list)
        : list_(list), count_(list != nullptr && list->size != nullptr && list->get != nullptr
                                  ? list->size(list)
                                  : 0)
    {
    }

    bool operator()(ParameterChange& change)
    {
        while (next_ < count_) {
            const clap_event_header* header = list_->get(list_, next_++);
            if (header != nullptr && header->space_id == CLAP_CORE_EVENT_SPACE_ID &&
                header->type == CLAP_EVENT_PARAM_VALUE &&
                header->size >= sizeof(clap_event_param_value)) {
                const auto* event = reinterpret_cast<const clap_event_param_value*>(header);
                change = {header->time, event->param_id, event->value};
                return true;
            }
        }
        return false;
    }

private:
    const clap_input_events* list_;
    std::uint32_t count_;
    std::uint32_t next_ = 0;
};

// Applies every change of the list at once, with no audio.
inline void applyParameterEvents(ParameterValues& values, const clap_input_events* list)
{
    ParameterEvents events(list);
    ParameterChange change{};
    while (events(change)) {
        applyHostValue(values, change.id, change.value);
    }
}
