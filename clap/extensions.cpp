// The extensions Lumpet offers: one stereo port each way (Lumpet Key a
// second input, the key), the seven parameters, and the 28-byte state.
#include <cstring>

#include "clap/events.h"
#include "clap/gui.h"
#include "clap/instance.h"
#include "clap/interface/extensions.h"
#include "common/chunk_stream.h"
#include "common/hosttext.h"
#include "common/parameter_text.h"

namespace {

// Main thread: one port each way, and Lumpet Key's key input.
std::uint32_t portCount(const clap_plugin* plugin, bool isInput)
{
    return isInput && instanceOf(plugin).kind->keyed ? 2 : 1;
}

// Main thread: the main ports have id 0 and are each other's in-place pair;
// the key, input 1 with id 1, has no output to share a buffer with. Each
// takes 64-bit buffers without preferring them.
bool portInfo(const clap_plugin* plugin, std::uint32_t index, bool isInput,
              clap_audio_port_info* info)
{
    if (index >= portCount(plugin, isInput) || info == nullptr) {
        return false;
    }
    const bool key = index == 1;
    info->id = index;
    copyHostText(info->name, key ? "Key" : isInput ? "Input" : "Output", CLAP_NAME_SIZE - 1);
    info->flags = key ? std::uint32_t{CLAP_AUDIO_PORT_SUPPORTS_64BITS}
                      : std::uint32_t{CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS};
    info->channel_count = 2;
    info->port_type = "stereo";
    info->in_place_pair = key ? CLAP_INVALID_ID : 0;
    return true;
}

constexpr clap_plugin_audio_ports kAudioPorts = {portCount, portInfo};

// Main thread.
std::uint32_t parameterCount(const clap_plugin* /*plugin*/)
{
    return kNumParameters;
}

// Main thread: ids are the VST2 indices; automatable, not modulatable (the
// engine reads a value once per block).
bool parameterInfo(const clap_plugin* /*plugin*/, std::uint32_t index, clap_param_info* info)
{
    if (index >= static_cast<std::uint32_t>(kNumParameters) || info == nullptr) {
        return false;
    }
    const ParameterInfo& parameter = kParameterTable[index];
    info->id = index;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    info->cookie = nullptr;
    copyHostText(info->name, parameter.name, CLAP_NAME_SIZE - 1);
    copyHostText(info->module, "", CLAP_PATH_SIZE - 1);
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = parameter.defaultValue;
    return true;
}

constexpr bool isParameterId(std::uint32_t id)
{
    return id < static_cast<std::uint32_t>(kNumParameters);
}

// Main thread: the stored float.
bool parameterValue(const clap_plugin* plugin, std::uint32_t id, double* value)
{
    if (!isParameterId(id) || value == nullptr) {
        return false;
    }
    *value = instanceOf(plugin).core.values.*kParameterTable[id].field;
    return true;
}

// Main thread: the VST2 edition's display text; false when it does not fit.
bool valueToText(const clap_plugin* /*plugin*/, std::uint32_t id, double value, char* display,
                 std::uint32_t size)
{
    char text[kDisplayTextSize];
    formatHostValueText(value, text);
    if (!isParameterId(id) || display == nullptr || size <= std::strlen(text)) {
        return false;
    }
    copyHostText(display, text, std::strlen(text));
    return true;
}

// Main thread: a number, clamped to 0..1, whose display gives back its digits.
bool textToValue(const clap_plugin* /*plugin*/, std::uint32_t id, const char* display,
                 double* value)
{
    float parsed = 0.0f;
    if (!isParameterId(id) || value == nullptr || !parseParameterText(display, parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

// Main thread while inactive, audio thread while active, never during
// process: applies the events at once. No allocation, lock or system call.
void flush(const clap_plugin* plugin, const clap_input_events* in,
           const clap_output_events* out)
{
    Instance& instance = instanceOf(plugin);
    sendEditorEdits(instance, out, 0);  // the user's, before the host's own
    applyParameterEvents(instance.core.values, in);
    publishToEditor(instance);
}

constexpr clap_plugin_params kParams = {parameterCount, parameterInfo, parameterValue,
                                        valueToText,    textToValue,   flush};

// Main thread: the 28-byte chunk, however few bytes each write takes.
bool saveState(const clap_plugin* plugin, const clap_ostream* stream)
{
    if (stream == nullptr || stream->write == nullptr) {
        return false;
    }
    return writeChunkToStream(instanceOf(plugin).core.values,
                              [stream](const unsigned char* bytes, std::int64_t count) {
                                  return stream->write(stream, bytes, static_cast<std::uint64_t>(count));
                              });
}

// Main thread: exactly 28 bytes, clamped as a VST2 chunk is; a stream that
// ends early or goes on past them changes nothing.
bool loadState(const clap_plugin* plugin, const clap_istream* stream)
{
    if (stream == nullptr || stream->read == nullptr) {
        return false;
    }
    return readChunkFromStream(
        instanceOf(plugin).core.values,
        [stream](unsigned char* bytes, std::int64_t count) {
            return stream->read(stream, bytes, static_cast<std::uint64_t>(count));
        },
        true);
}

constexpr clap_plugin_state kState = {saveState, loadState};

}  // namespace

const void* lumpetExtension(const char* id)
{
    if (id == nullptr) {
        return nullptr;
    }
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) {
        return &kAudioPorts;
    }
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) {
        return &kParams;
    }
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) {
        return &kState;
    }
    return nullptr;
}
