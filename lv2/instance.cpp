#include "lv2/instance.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include "common/host_value.h"
#include "common/seeds.h"
#include "engine/engine.h"
#include "lv2/ports.h"
#include "params/parameters.h"

namespace {

// The rate the engine runs at for the rate a host instantiates with: as the
// VST2 edition's for the float that double rounds to.
float lv2EngineRate(double hostRate)
{
    return engineSampleRate(nearestFloat(hostRate));
}

struct Instance {
    const Lv2Plugin* plugin;
    bool keyed;  // the envelope follows the key ports, a null one a silent key
    const float* controls[kNumParameters];
    const float* inputs[2];
    float* outputs[2];
    const float* keys[2];  // null until connected: a host may leave them so
    float* meters[kNumMeterPorts];  // optional: null when the host leaves one out
    MeterPoint lastPoint;  // the latest the engine took, what the meter ports show
    float sampleRate;  // the engine's, from the host's at instantiation; LV2 never changes it
    EngineState engine;
    EngineState constructed;  // what activate returns the engine to
};

// The plug-in a descriptor names by its URI; null for none of ours.
const Lv2Plugin* pluginOf(const LV2_Descriptor* descriptor)
{
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        if (descriptor != nullptr && descriptor->URI != nullptr &&
            sameText(descriptor->URI, plugin.uri)) {
            return &plugin;
        }
    }
    return nullptr;
}

// Instantiation thread: the instance's only allocation.
LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate,
                       const char* /*bundlePath*/, const LV2_Feature* const* /*features*/)
{
    const Lv2Plugin* plugin = pluginOf(descriptor);
    if (plugin == nullptr) {
        return nullptr;
    }
    void* storage = std::malloc(sizeof(Instance));
    if (storage == nullptr) {
        return nullptr;
    }
    Instance* instance = new (storage) Instance{};
    instance->plugin = plugin;
    instance->keyed = countRole(*plugin, PortRole::Key) != 0;
    const std::uint32_t seedLeft = drawInstanceSeed();  // left is drawn before right
    const std::uint32_t seedRight = drawInstanceSeed();
    instance->constructed = initialEngineState(seedLeft, seedRight);
    instance->engine = instance->constructed;
    instance->sampleRate = lv2EngineRate(sampleRate);
    instance->lastPoint.sampleRate = instance->sampleRate;
    return instance;
}

// Audio thread: stores the pointer, nothing else; an index past the ports is ignored.
void connectPort(LV2_Handle handle, std::uint32_t port, void* data)
{
    Instance& instance = *static_cast<Instance*>(handle);
    if (port >= instance.plugin->numPorts) {
        return;
    }
    const PortInfo& info = instance.plugin->ports[port];
    switch (info.role) {
    case PortRole::Input:
        instance.inputs[info.slot] = static_cast<const float*>(data);
        break;
    case PortRole::Output:
        instance.outputs[info.slot] = static_cast<float*>(data);
        break;
    case PortRole::Key:
        instance.keys[info.slot] = static_cast<const float*>(data);
        break;
    case PortRole::Control:
        instance.controls[info.slot] = static_cast<const float*>(data);
        break;
    case PortRole::Meter:
        instance.meters[info.slot] = static_cast<float*>(data);
        break;
    }
}

// Instantiation thread: forgets the history, noise states included; no allocation.
void activate(LV2_Handle handle)
{
    Instance& instance = *static_cast<Instance*>(handle);
    instance.engine = instance.constructed;
    instance.lastPoint = MeterPoint{};
    instance.lastPoint.sampleRate = instance.sampleRate;
}

// Audio thread, inside processing: keeps the point, so the run's last one stays.
void keepPoint(void* context, const MeterPoint& point)
{
    *static_cast<MeterPoint*>(context) = point;
}

// Audio thread: no allocation, lock or system call. The controls are read
// once, here at the start, as a VST2 block reads the parameter fields.
void run(LV2_Handle handle, std::uint32_t frames)
{
    Instance& instance = *static_cast<Instance*>(handle);
    ParameterValues values{};
    for (const ParameterInfo& info : kParameterTable) {
        values.*info.field = controlValue(info, *instance.controls[info.index]);
    }
    const float* const* keys = instance.keyed ? instance.keys : nullptr;
    bool metered = false;
    for (const float* meter : instance.meters) {
        metered = metered || meter != nullptr;
    }
    // Unmetered, the engine runs exactly as it did before there were meters.
    const MeterSink sink{keepPoint, &instance.lastPoint};
    processBlock(instance.engine, values, instance.sampleRate, instance.inputs,
                 instance.outputs, static_cast<std::int32_t>(frames), keys,
                 metered ? &sink : nullptr);
    // A run of 0 frames takes no point: the ports show the last one again.
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        if (instance.meters[i] != nullptr) {
            *instance.meters[i] = meterField(instance.lastPoint, kMeterPortTable[i]);
        }
    }
}

// Instantiation thread: nothing to stop.
void deactivate(LV2_Handle /*handle*/) {}

// Instantiation thread: frees the instance.
void cleanup(LV2_Handle handle)
{
    static_cast<Instance*>(handle)->~Instance();
    std::free(handle);
}

// Discovery thread: no extensions.
const void* extensionData(const char* /*uri*/)
{
    return nullptr;
}

template <std::size_t... I>
constexpr std::array<LV2_Descriptor, sizeof...(I)> descriptors(std::index_sequence<I...>)
{
    return {{{kLv2Plugins[I].uri, instantiate, connectPort, activate, run, deactivate, cleanup,
              extensionData}...}};
}
constexpr auto kDescriptors = descriptors(std::make_index_sequence<kNumLv2Plugins>());

}  // namespace

const LV2_Descriptor* lv2PluginDescriptor(std::uint32_t index)
{
    return index < kNumLv2Plugins ? &kDescriptors[index] : nullptr;
}
