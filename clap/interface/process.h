// The CLAP binary interface, part two: one processing call, its audio
// buffers and its event lists. Our own declarations, in the C layout hosts use.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Every event starts with this header; `size` is the whole event's.
struct clap_event_header {
    std::uint32_t size;
    std::uint32_t time;      // frame offset within the block
    std::uint16_t space_id;  // 0: the core events below
    std::uint16_t type;
    std::uint32_t flags;
};

constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum : std::uint16_t {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
};

struct clap_event_param_value {
    clap_event_header header;
    std::uint32_t param_id;
    void* cookie;           // what param info gave, or null
    std::int32_t note_id;   // -1, as port_index, channel and key: all
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct clap_input_events {
    void* ctx;
    std::uint32_t (*size)(const clap_input_events* list);
    const clap_event_header* (*get)(const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events {
    void* ctx;
    bool (*try_push)(const clap_output_events* list, const clap_event_header* event);  // copies it
};

// One port's channels: data32 or data64 is set, one pointer per channel.
struct clap_audio_buffer {
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    std::uint64_t constant_mask;
};

struct clap_event_transport;

struct clap_process {
    std::int64_t steady_time;  // -1 when unknown
    std::uint32_t frames_count;
    const clap_event_transport* transport;  // may be null
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

}  // extern "C"

#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(clap_event_param_value) == 56 && offsetof(clap_event_param_value, value) == 48,
              "the parameter event as 64-bit hosts lay it out");
#endif
