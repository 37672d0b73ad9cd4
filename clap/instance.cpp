#include "clap/instance.h"

#include <cstdlib>
#include <new>

#include "clap/events.h"
#include "clap/gui.h"

namespace {

// Main thread, after create: nothing to set up, the instance is complete.
bool init(const clap_plugin* /*plugin*/)
{
    return true;
}

// Main thread: frees the instance; a host that did not deactivate first loses nothing.
void destroy(const clap_plugin* plugin)
{
    Instance* instance = &instanceOf(plugin);
    destroyEditor(*instance);
    instance->~Instance();
    std::free(instance);
}

// Main thread: takes the rate as the VST2 edition takes a new one, and
// returns the engine, noise states included, to its state right after
// construction, so that a reactivated instance gives what it gave before.
// A second activate without a deactivate is refused and changes nothing.
bool activate(const clap_plugin* plugin, double sampleRate, std::uint32_t /*minFrames*/,
              std::uint32_t /*maxFrames*/)
{
    Instance& instance = instanceOf(plugin);
    if (instance.active) {
        return false;
    }
    setEditionRate(instance.core, sampleRate);
    resetEditionEngine(instance.core);
    instance.shown.publish(instance.core.values);  // what an editor shows until the first process
    instance.active = true;
    return true;
}

// Main thread.
void deactivate(const clap_plugin* plugin)
{
    instanceOf(plugin).active = false;
}

// Audio thread: nothing to start; no allocation, lock or system call.
bool startProcessing(const clap_plugin* plugin)
{
    return instanceOf(plugin).active;
}

// Audio thread: nothing to stop.
void stopProcessing(const clap_plugin* /*plugin*/) {}

// Audio thread (a jump in the host's timeline): forgets the history, noise
// states included, the parameters stay; no allocation, lock or system call.
void reset(const clap_plugin* plugin)
{
    resetEditionEngine(instanceOf(plugin).core);
}

// A port's channel pointers on each path.
float** channelArray(const clap_audio_buffer& port, const float*)
{
    return port.data32;
}

double** channelArray(const clap_audio_buffer& port, const double*)
{
    return port.data64;
}

// The two channels of a port on one of the two paths, or null when the port
// has no such pointers for both.
template <class Sample>
Sample* const* channelsOf(const clap_audio_buffer& port)
{
    Sample** channels = channelArray(port, static_cast<const Sample*>(nullptr));
    return port.channel_count >= 2 && channels != nullptr && channels[0] != nullptr &&
                   channels[1] != nullptr
               ? channels
               : nullptr;
}

// Lumpet Key's key on one path: port 1's two channels when the host hands
// them over (see editionKey). Null for Lumpet.
template <class Sample>
const Sample* const* keyOf(const Instance& instance, const clap_process& call)
{
    const bool present = instance.kind->keyed && call.audio_inputs_count >= 2;
    return editionKey<Sample>(*instance.kind,
                              present ? channelsOf<Sample>(call.audio_inputs[1]) : nullptr);
}

// One block on the path whose buffers both main ports hold; false when they
// hold neither (the block then runs no audio).
template <class Sample>
bool processPath(Instance& instance, const clap_process& call, ParameterEvents& events)
{
    Sample* const* inputs = channelsOf<Sample>(call.audio_inputs[0]);
    Sample* const* outputs = channelsOf<Sample>(call.audio_outputs[0]);
    if (inputs == nullptr || outputs == nullptr) {
        return false;
    }
    processEditionBlock(instance.core, inputs, outputs, call.frames_count, events,
                        keyOf<Sample>(instance, call),
                        instance.meters.sinkIfListening());  // null while no editor listens
    return true;
}

// Audio thread: no allocation, lock or system call. A block whose buffers
// are 64-bit runs the undithered 64-bit path, else the dithered 32-bit one,
// split at its parameter events. A call of 0 frames only applies its events.
// A malformed call (no ports or channels, null buffers) or one while
// inactive applies its events, runs no audio and answers ERROR.
std::int32_t runBlock(Instance& instance, const clap_process& call)
{
    ParameterEvents events(call.in_events);
    if (call.frames_count == 0) {
        applyParameterEvents(instance.core.values, call.in_events);
        return CLAP_PROCESS_CONTINUE;
    }
    const bool wellFormed = instance.active && call.audio_inputs != nullptr &&
                            call.audio_outputs != nullptr && call.audio_inputs_count >= 1 &&
                            call.audio_outputs_count >= 1;
    if (wellFormed && (processPath<double>(instance, call, events) ||
                       processPath<float>(instance, call, events))) {
        return CLAP_PROCESS_CONTINUE;  // the filter rings, the noise floor never goes quiet
    }
    applyParameterEvents(instance.core.values, call.in_events);
    return CLAP_PROCESS_ERROR;
}

// Audio thread: the editor's edits go out first, before the host's own
// changes apply; the values the block ended with go to an open editor.
std::int32_t process(const clap_plugin* plugin, const clap_process* call)
{
    if (call == nullptr) {
        return CLAP_PROCESS_ERROR;
    }
    Instance& instance = instanceOf(plugin);
    sendEditorEdits(instance, call->out_events, 0);
    const std::int32_t status = runBlock(instance, *call);
    publishToEditor(instance);
    return status;
}

// Any thread.
const void* getExtension(const clap_plugin* /*plugin*/, const char* id)
{
    if (id == nullptr) {
        return nullptr;
    }
    const void* extension = lumpetExtension(id);
    return extension != nullptr ? extension : editorExtension(id);
}

// Main thread: Lumpet never asks for a callback.
void onMainThread(const clap_plugin* /*plugin*/) {}

}  // namespace

const clap_plugin* createInstance(const clap_plugin_descriptor& descriptor, const PluginKind& kind,
                                  const clap_host* host)
{
    void* storage = std::malloc(sizeof(Instance));
    if (storage == nullptr) {
        return nullptr;
    }
    Instance* instance = new (storage) Instance{};
    instance->plugin = {&descriptor, instance, init, destroy, activate, deactivate,
                        startProcessing, stopProcessing, reset, process, getExtension,
                        onMainThread};
    instance->host = host;
    initEditionCore(instance->core);
    instance->active = false;
    instance->kind = &kind;
    instance->gui = nullptr;
    return &instance->plugin;
}
