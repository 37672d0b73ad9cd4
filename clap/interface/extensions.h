// The CLAP binary interface, part three: the extensions Lumpet offers (audio
// ports, parameters, state) and the streams the state moves through. Our own
// declarations, in the C layout hosts use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/interface/process.h"
#include "clap/interface/plugin.h"

extern "C" {

constexpr std::uint32_t CLAP_INVALID_ID = 0xFFFFFFFFu;
constexpr std::size_t CLAP_NAME_SIZE = 256;
constexpr std::size_t CLAP_PATH_SIZE = 1024;

constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
constexpr const char* CLAP_EXT_STATE = "clap.state";

enum : std::uint32_t {
    CLAP_AUDIO_PORT_IS_MAIN = 1,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 4,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8,
};

struct clap_audio_port_info {
    std::uint32_t id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;  // "stereo", "mono", or null
    std::uint32_t in_place_pair;
};

struct clap_plugin_audio_ports {
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input,
                clap_audio_port_info* info);
};

enum : std::uint32_t {
    CLAP_PARAM_IS_STEPPED = 1,
    CLAP_PARAM_IS_PERIODIC = 2,
    CLAP_PARAM_IS_HIDDEN = 4,
    CLAP_PARAM_IS_READONLY = 8,
    CLAP_PARAM_IS_BYPASS = 16,
    CLAP_PARAM_IS_AUTOMATABLE = 32,
    CLAP_PARAM_IS_MODULATABLE = 1024,
};

struct clap_param_info {
    std::uint32_t id;
    std::uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params {
    std::uint32_t (*count)(const clap_plugin* plugin);
    bool (*get_info)(const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* info);
    bool (*get_value)(const clap_plugin* plugin, std::uint32_t param_id, double* value);
    bool (*value_to_text)(const clap_plugin* plugin, std::uint32_t param_id, double value,
                          char* display, std::uint32_t size);
    bool (*text_to_value)(const clap_plugin* plugin, std::uint32_t param_id, const char* display,
                          double* value);
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in,
                  const clap_output_events* out);
};

// write answers the bytes taken (maybe fewer than asked), below 0 on an error.
struct clap_ostream {
    void* ctx;
    std::int64_t (*write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

// read answers the bytes given (maybe fewer than asked), 0 at the end, below 0 on an error.
struct clap_istream {
    void* ctx;
    std::int64_t (*read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_plugin_state {
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

}  // extern "C"

#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(clap_param_info) == 1320, "the parameter info as 64-bit hosts lay it out");
static_assert(sizeof(clap_audio_port_info) == 288, "the port info as 64-bit hosts lay it out");
#endif
