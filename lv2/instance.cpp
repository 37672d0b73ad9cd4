#include "lv2/instance.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "engine/engine.h"
#include "lv2/ports.h"
#include "lv2/seeds.h"
#include "params/parameters.h"

namespace {

// The rate the engine runs at for the rate a host instantiates with: as the
// VST2 edition's for the float that double rounds to.
float lv2EngineRate(double hostRate)
{
    // From this magnitude up a double rounds to an infinite float; below it the
    // conversion is defined and rounds to nearest.
    constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float rate = hostRate >= kRoundsToInfinity    ? kInfinity
                       : hostRate <= -kRoundsToInfinity ? -kInfinity
                                                        : static_cast<float>(hostRate);
    return engineSampleRate(rate);
}

struct Instance {
    const float* controls[kNumParameters];
    const float* inputs[2];
    float* outputs[2];
    float sampleRate;  // the engine's, from the host's at instantiation; LV2 never changes it
    EngineState engine;
    EngineState constructed;  // what activate returns the engine to
};

// Instantiation thread: the instance's only allocation.
LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate,
                       const char* /*bundlePath*/, const LV2_Feature* const* /*features*/)
{
    void* storage = std::malloc(sizeof(Instance));
    if (storage == nullptr) {
        return nullptr;
    }
    Instance* instance = new (storage) Instance{};
    const std::uint32_t seedLeft = drawLv2Seed();  // left is drawn before right
    const std::uint32_t seedRight = drawLv2Seed();
    instance->constructed = initialEngineState(seedLeft, seedRight);
    instance->engine = instance->constructed;
    instance->sampleRate = lv2EngineRate(sampleRate);
    return instance;
}

// Audio thread: stores the pointer, nothing else; an index past the ports is ignored.
void connectPort(LV2_Handle handle, std::uint32_t port, void* data)
{
    Instance& instance = *static_cast<Instance*>(handle);
    if (port < kFirstControlPort) {
        if (kAudioPortTable[port].output) {
            instance.outputs[kAudioPortTable[port].right] = static_cast<float*>(data);
        } else {
            instance.inputs[kAudioPortTable[port].right] = static_cast<const float*>(data);
        }
    } else if (port < kNumPorts) {
        instance.controls[port - kFirstControlPort] = static_cast<const float*>(data);
    }
}

// Instantiation thread: forgets the history, noise states included; no allocation.
void activate(LV2_Handle handle)
{
    Instance& instance = *static_cast<Instance*>(handle);
    instance.engine = instance.constructed;
}

// Audio thread: no allocation, lock or system call. The controls are read
// once, here at the start, as a VST2 block reads the parameter fields.
void run(LV2_Handle handle, std::uint32_t frames)
{
    Instance& instance = *static_cast<Instance*>(handle);
    ParameterValues values{};
    for (const ParameterInfo& info : kParameterTable) {
        const float value = *instance.controls[info.index];
        // A NaN would silence the channel for as long as the host holds it.
        values.*info.field =
            std::isnan(value) ? info.defaultValue : clampedParameterValue(value);
    }
    processBlock(instance.engine, values, instance.sampleRate, instance.inputs,
                 instance.outputs, static_cast<std::int32_t>(frames));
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

constexpr LV2_Descriptor kDescriptor = {
    kLv2PluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

const LV2_Descriptor& lumpetDescriptor()
{
    return kDescriptor;
}
