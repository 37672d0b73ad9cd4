// The CLAP edition under a fuzzed host: the factory by any ID, an instance
// by any plug-in ID (Lumpet's, Lumpet Key's, others), then its life in any order a host may use (destroy
// without init; activate at any rate, a second activate, start and stop,
// reset, deactivate, each where the host's rules allow it), the extensions
// by any ID, parameter calls with any index, value and text capacity, state
// through streams that move few bytes a call, end early, run on or fail, and
// process and flush with event lists of any length whose events have odd
// sizes, spaces, types and times and any values (NaN and huge ones too), on
// either buffer width, with odd port and channel counts and 0 frames, and
// Lumpet Key's key port holding its own key, the input's or the output's
// buffers, cut short or missing. A
// crash, a sanitizer report (reading an event past its size is one), a write
// where the plug-in may not write, a state out of 0..1, a failed load that
// changed the state, or a non-finite output from modest inputs ends the run.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clap/interface/extensions.h"
#include "clap/interface/plugin.h"
#include "clap/interface/process.h"
#include "fuzz/clap_host_objects.h"
#include "fuzz/session.h"
#include "fuzz/stereo_block.h"

using namespace fuzzclap;

namespace {

constexpr int kMaxSteps = 512;
constexpr const char* kIds[] = {"com.hollowmere.lumpet", "com.hollowmere.lumpet-key"};

const clap_plugin_entry* entry = nullptr;
const clap_plugin_factory* factory = nullptr;

// The host record: it offers no extension and counts every call the plug-in makes.
int hostCalls = 0;
const void* hostExtension(const clap_host*, const char*)
{
    ++hostCalls;
    return nullptr;
}
void hostRequest(const clap_host*)
{
    ++hostCalls;
}
const clap_host kHost{kClapVersion, nullptr,       "fuzz",      "",          "", "1.0",
                      hostExtension, hostRequest, hostRequest, hostRequest};

enum class Stage { inactive, active, processing };

struct Instance {
    FuzzInput& in;
    const clap_plugin* plugin;
    const clap_plugin_params* params;
    const clap_plugin_state* state;
    const clap_plugin_audio_ports* ports;
    bool keyed;  // Lumpet Key: input port 1 is the key
    Stage stage = Stage::inactive;
    // Since the engine last started afresh, every input sample it ran was
    // modest (finite ones at most 1e6), and the parameters lay in 0..1 at the
    // start of the last call that ran audio, where its ramps were computed.
    bool inputsModest = true;
    bool lastRunInRange = true;
};

// The state through a fair stream: 28 bytes, each value clamped to 0..1
// unless NaN (a loaded chunk keeps NaN as the VST2 edition's does).
std::vector<unsigned char> savedState(const Instance& s)
{
    Stream stream;
    if (!s.state->save(s.plugin, &stream.writer) || stream.bytes.size() != 28) {
        fail("no 28-byte state through a fair stream");
    }
    for (std::size_t k = 0; k < 28; k += 4) {
        float value = 0.0f;
        std::memcpy(&value, stream.bytes.data() + k, sizeof value);
        if (value < 0.0f || value > 1.0f) {
            fail("a saved state holds a value out of 0..1");
        }
    }
    return stream.bytes;
}

// Whether every parameter's value lies in 0..1 (none is NaN).
bool valuesInRange(const Instance& s)
{
    for (std::uint32_t id = 0; id < s.params->count(s.plugin); ++id) {
        double value = 0.0;
        if (!s.params->get_value(s.plugin, id, &value) || !(value >= 0.0 && value <= 1.0)) {
            return false;
        }
    }
    return true;
}

void playState(Instance& s)
{
    FuzzInput& in = s.in;
    const bool load = in.byte() % 2 == 0;
    Stream stream(pickStreamPlan(in, load));
    trace("state %s over %zu bytes, %llu a call, failing at %zu\n", load ? "load" : "save",
          stream.bytes.size(), static_cast<unsigned long long>(stream.perCall), stream.failAt);
    if (!load) {
        s.state->save(s.plugin, &stream.writer);
        return;
    }
    const std::vector<unsigned char> before = savedState(s);
    if (!s.state->load(s.plugin, &stream.reader) && savedState(s) != before) {
        fail("a failed load changed the state");
    }
    savedState(s);
}

void playParams(Instance& s)
{
    FuzzInput& in = s.in;
    const std::uint32_t id = in.byte() < 224 ? in.byte() % 9 : in.u32();
    const double value = in.anyDouble();
    trace("params call, id %u, value %g\n", id, value);
    switch (in.byte() % 5) {
    case 0: {
        alignas(8) unsigned char buffer[sizeof(clap_param_info) + 64];
        std::memset(buffer, kCanary, sizeof buffer);
        s.params->count(s.plugin);
        s.params->get_info(s.plugin, id, reinterpret_cast<clap_param_info*>(buffer));
        checkCanary(buffer + sizeof(clap_param_info), 64, "get_info wrote past the record");
        break;
    }
    case 1: {
        double out = 0.0;
        if (s.params->get_value(s.plugin, id, &out) && (out < 0.0 || out > 1.0)) {
            fail("a parameter's value out of 0..1");
        }
        break;
    }
    case 2: {
        char text[300];
        std::memset(text, kCanary, sizeof text);
        const std::uint32_t capacity = in.byte() < 224 ? in.below(40) : in.below(257);
        if (s.params->value_to_text(s.plugin, id, value, text, capacity) &&
            std::memchr(text, '\0', capacity) == nullptr) {
            fail("a parameter text not terminated within its capacity");
        }
        checkCanary(reinterpret_cast<unsigned char*>(text) + capacity, sizeof text - capacity,
                    "a parameter text past its capacity");
        break;
    }
    case 3: {
        std::size_t taken = 0;
        const std::uint8_t* raw = in.bytes(in.byte() % 64, taken);
        std::vector<char> text(raw, raw + taken);
        text.push_back('\0');
        double out = 0.0;
        s.params->text_to_value(s.plugin, id, text.data(), &out);
        break;
    }
    default: {
        static Events events;
        events.pick(in, 0);
        trace("flush\n");
        s.params->flush(s.plugin, events.list(), &kOutput);
        break;
    }
    }
}

void playPorts(Instance& s)
{
    FuzzInput& in = s.in;
    const bool isInput = in.byte() % 2 == 0;
    const std::uint32_t index = in.byte() < 224 ? in.below(3) : in.u32();
    alignas(8) unsigned char buffer[sizeof(clap_audio_port_info) + 64];
    std::memset(buffer, kCanary, sizeof buffer);
    trace("audio port %u, input %d\n", index, isInput ? 1 : 0);
    s.ports->count(s.plugin, isInput);
    s.ports->get(s.plugin, index, isInput, reinterpret_cast<clap_audio_port_info*>(buffer));
    checkCanary(buffer + sizeof(clap_audio_port_info), 64, "get wrote past the port record");
}

// Each step as the host's rules allow it in the instance's stage.
void playLifeCycle(Instance& s)
{
    FuzzInput& in = s.in;
    const std::uint8_t pick = in.byte() % 4;
    switch (s.stage) {
    case Stage::inactive: {
        const double rate = pickHostRate(in);
        const std::uint32_t minFrames = 1 + in.byte() % 4;
        trace("activate(%g)\n", rate);
        if (!s.plugin->activate(s.plugin, rate, minFrames, 8192)) {
            fail("activate refused");
        }
        s.stage = Stage::active;
        s.inputsModest = s.lastRunInRange = true;  // the engine forgets its history
        break;
    }
    case Stage::active:
        if (pick == 0) {
            trace("deactivate()\n");
            s.plugin->deactivate(s.plugin);
            s.stage = Stage::inactive;
        } else if (pick == 1) {
            trace("activate() again\n");
            if (s.plugin->activate(s.plugin, pickHostRate(in), 1, 8192)) {
                fail("a second activate without a deactivate was taken");
            }
        } else {
            trace("start_processing()\n");
            if (s.plugin->start_processing(s.plugin)) {
                s.stage = Stage::processing;
            }
        }
        break;
    case Stage::processing:
        if (pick == 0) {
            trace("stop_processing()\n");
            s.plugin->stop_processing(s.plugin);
            s.stage = Stage::active;
        } else {
            trace("reset()\n");
            s.plugin->reset(s.plugin);
            s.inputsModest = s.lastRunInRange = true;
        }
        break;
    }
}

// A port's buffer as a host hands it over: mostly two channels on the
// width picked, else none, one or three, or a channel missing.
template <class Sample>
void pickPort(FuzzInput& in, clap_audio_buffer& port, Sample** channels)
{
    const std::uint8_t pick = in.byte();
    port.channel_count = pick < 200 ? 2 : pick % 4u;
    port.latency = 0;
    port.constant_mask = in.byte() % 2 == 0 ? 0 : in.u64();
    if (pick >= 250) {
        channels[pick % 2] = nullptr;
    }
    const bool noArray = in.byte() % 32 == 0;
    if constexpr (sizeof(Sample) == sizeof(double)) {
        port.data64 = noArray ? nullptr : channels;
    } else {
        port.data32 = noArray ? nullptr : channels;
    }
}

template <class Sample>
void playProcessOn(Instance& s)
{
    FuzzInput& in = s.in;
    StereoBlock<Sample>& block = stereoBlock<Sample>();
    const std::uint32_t frames = pickBlockFrames(in);
    block.prepare(in, frames, s.inputsModest);
    Sample* inChannels[3] = {block.in[0], block.in[1], block.in[2]};
    Sample* outChannels[3] = {block.out[0], block.out[1], block.out[2]};
    clap_audio_buffer ports[4] = {};  // two inputs, two outputs
    pickPort(in, ports[0], inChannels);
    pickPort(in, ports[2], outChannels);
    ports[1] = ports[0];
    ports[3] = ports[2];
    Sample* keyChannels[3] = {};
    if (s.keyed) {
        block.prepareKey(in, frames, s.inputsModest, keyChannels);
        pickPort(in, ports[1], keyChannels);
        trace("key port: %u channels%s\n", ports[1].channel_count,
              ports[1].data32 == nullptr && ports[1].data64 == nullptr ? ", no array" : "");
    }
    const std::uint32_t inputs = in.byte() % 8 == 0 ? in.below(3) : s.keyed ? 2 : 1;
    const std::uint32_t outputs = in.byte() % 8 == 0 ? in.below(3) : 1;
    static Events events;
    events.pick(in, frames);
    const bool nullLists = in.byte() % 32 == 0;  // not what hosts do, yet nothing to trip over
    clap_process call{};
    call.steady_time = in.byte() % 2 == 0 ? -1 : static_cast<std::int64_t>(in.u64());
    call.frames_count = frames;
    call.audio_inputs = inputs == 0 && in.byte() % 2 == 0 ? nullptr : &ports[0];
    call.audio_outputs = outputs == 0 && in.byte() % 2 == 0 ? nullptr : &ports[2];
    call.audio_inputs_count = inputs;
    call.audio_outputs_count = outputs;
    call.in_events = nullLists ? nullptr : events.list();
    call.out_events = nullLists ? nullptr : &kOutput;

    const auto usable = [](std::uint32_t count, const clap_audio_buffer& port, Sample* const* channels) {
        const void* array = sizeof(Sample) == sizeof(double) ? static_cast<const void*>(port.data64)
                                                             : static_cast<const void*>(port.data32);
        return count >= 1 && port.channel_count >= 2 && array != nullptr && channels[0] != nullptr &&
               channels[1] != nullptr;
    };
    const bool runs = frames > 0 && usable(inputs, ports[0], inChannels) && usable(outputs, ports[2], outChannels);
    const bool inRange = valuesInRange(s);
    const int repeats = pickRepeats(in);
    for (int r = 0; r < repeats; ++r) {
        if (r > 0) {
            block.restore();
        }
        trace("process(%u frames, %zu-bit, %u in, %u out), runs %d, modest %d\n", frames, 8 * sizeof(Sample),
              inputs, outputs, runs ? 1 : 0, s.inputsModest ? 1 : 0);
        const std::int32_t status = s.plugin->process(s.plugin, &call);
        if ((status == CLAP_PROCESS_CONTINUE) != (runs || frames == 0)) {
            fail("process answered other than for what it could run");
        }
        block.check(runs ? frames : 0, inRange && s.lastRunInRange && s.inputsModest);
        s.lastRunInRange = runs ? inRange : s.lastRunInRange;
    }
}

void playProcess(Instance& s)
{
    if (s.stage != Stage::processing) {
        playLifeCycle(s);
    } else if (s.in.byte() % 2 == 0) {
        playProcessOn<float>(s);
    } else {
        playProcessOn<double>(s);
    }
}

void playExtension(Instance& s)
{
    const char* ids[] = {CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, "clap.latency",
                         "clap.gui",      "clap.note-ports", "",               "clap.params.draft"};
    const char* id = ids[s.in.byte() % 8];
    trace("get_extension(%s)\n", id);
    s.plugin->get_extension(s.plugin, id);
}

}  // namespace

void loadClap(void* library, const char* path)
{
    entry = static_cast<const clap_plugin_entry*>(dlsym(library, "clap_entry"));
    if (entry == nullptr || !entry->init(path) ||
        (factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID))) ==
            nullptr) {
        std::fprintf(stderr, "the CLAP file has no clap_entry, or no factory\n");
        std::exit(1);
    }
}

void playClap(FuzzInput& in)
{
    const std::uint8_t pick = in.byte();
    if (pick >= 240) {  // the entry and the factory by other IDs and indices
        const char* ids[] = {"", "clap.plugin-factory.draft", "clap.preset-discovery-factory", "Clap.plugin-factory"};
        if (entry->get_factory(ids[pick % 4]) != nullptr ||
            factory->get_plugin_descriptor(factory, in.u32() | 2u) != nullptr) {
            fail("a factory or descriptor where there is none");
        }
        const char* plugins[] = {"", "com.hollowmere.lumpe", "com.hollowmere.lumpet ", "COM.HOLLOWMERE.LUMPET",
                                 "com.hollowmere.lumpet-"};
        if (factory->create_plugin(factory, &kHost, plugins[in.byte() % 5]) != nullptr) {
            fail("an instance for another plug-in ID");
        }
        return;
    }
    const int callsBefore = hostCalls;
    const bool keyed = pick % 2 == 1;
    trace("create_plugin(%s)\n", kIds[keyed ? 1 : 0]);
    const clap_plugin* plugin = factory->create_plugin(factory, &kHost, kIds[keyed ? 1 : 0]);
    if (plugin == nullptr || hostCalls != callsBefore) {
        fail("no instance, or the host called inside create_plugin");
    }
    if (pick >= 224) {
        trace("destroy() without init()\n");
        plugin->destroy(plugin);
        return;
    }
    if (!plugin->init(plugin)) {
        fail("init refused");
    }
    Instance s{in,
               plugin,
               static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS)),
               static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE)),
               static_cast<const clap_plugin_audio_ports*>(plugin->get_extension(plugin, CLAP_EXT_AUDIO_PORTS)),
               keyed};
    if (s.params == nullptr || s.state == nullptr || s.ports == nullptr) {
        fail("an extension is missing");
    }
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        switch (in.byte() % 10) {
        case 0:
        case 1:
            playLifeCycle(s);
            break;
        case 2:
            playParams(s);
            break;
        case 3:
            playState(s);
            break;
        case 4:
            if (s.stage == Stage::inactive) {
                playPorts(s);  // a main-thread call while inactive
            } else {
                playExtension(s);
            }
            break;
        default:
            playProcess(s);
            break;
        }
    }
    // Taken down as a host does: stopped, deactivated, destroyed.
    if (s.stage == Stage::processing) {
        plugin->stop_processing(plugin);
    }
    if (s.stage != Stage::inactive) {
        plugin->deactivate(plugin);
    }
    plugin->destroy(plugin);
}
