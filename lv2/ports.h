// The LV2 edition's identity and ports: what its description files say and
// what connect_port's indices mean.
#pragma once

#include <cstdint>

#include "engine/meter.h"
#include "params/parameters.h"

constexpr const char* kLv2PluginUri = "urn:hollowmere:lumpet";

// Ports in index order: two audio inputs, two audio outputs, the seven
// controls in parameter order, then the meter outputs. Indices 0-10 are
// what sessions and hosts know: new ports only ever go after them.
enum Lv2Port : std::uint32_t {
    kPortInLeft = 0,
    kPortInRight,
    kPortOutLeft,
    kPortOutRight,
    kFirstControlPort,
    kFirstMeterPort = kFirstControlPort + kNumParameters,
};

struct AudioPortInfo {
    Lv2Port index;
    const char* symbol;
    const char* name;
    bool output;
    bool right;  // the right channel of its stereo group, else the left
};

constexpr AudioPortInfo kAudioPortTable[kFirstControlPort] = {
    {kPortInLeft, "in_l", "Left In", false, false},
    {kPortInRight, "in_r", "Right In", false, true},
    {kPortOutLeft, "out_l", "Left Out", true, false},
    {kPortOutRight, "out_r", "Right Out", true, true},
};

// The meter outputs: the last meter point of each run, one value a port, for
// a UI that cannot share the plug-in's memory. They come after all of a
// plug-in's other ports, in this order.
enum class MeterValue { envelope, cutoff, damping, sampleRate };

struct MeterPortInfo {
    const char* symbol;
    const char* name;
    MeterValue value;
    bool right;  // the right channel's, else the left's (the rate has none)
};

constexpr MeterPortInfo kMeterPortTable[] = {
    {"env_l", "Left Envelope", MeterValue::envelope, false},
    {"env_r", "Right Envelope", MeterValue::envelope, true},
    {"cutoff_l", "Left Cutoff", MeterValue::cutoff, false},
    {"cutoff_r", "Right Cutoff", MeterValue::cutoff, true},
    {"damping_l", "Left Damping", MeterValue::damping, false},
    {"damping_r", "Right Damping", MeterValue::damping, true},
    {"meter_rate", "Meter Rate", MeterValue::sampleRate, false},
};
constexpr std::uint32_t kNumMeterPorts = sizeof kMeterPortTable / sizeof kMeterPortTable[0];
constexpr std::uint32_t kNumPorts = kFirstMeterPort + kNumMeterPorts;

// One meter port's number in a point (Point is MeterPoint or const
// MeterPoint): the plug-in writes the ports from its point, a UI builds a
// point from the ports.
template <class Point>
constexpr auto& meterField(Point& point, const MeterPortInfo& port)
{
    switch (port.value) {
    case MeterValue::envelope:
        return point.envelope[port.right];
    case MeterValue::cutoff:
        return point.cutoff[port.right];
    case MeterValue::damping:
        return point.damping[port.right];
    case MeterValue::sampleRate:
        break;
    }
    return point.sampleRate;
}

constexpr Lv2Port controlPort(ParameterIndex parameter)
{
    return static_cast<Lv2Port>(kFirstControlPort + parameter);
}

constexpr bool audioPortsInIndexOrder()
{
    for (std::uint32_t i = 0; i < kFirstControlPort; ++i) {
        if (kAudioPortTable[i].index != i) {
            return false;
        }
    }
    return true;
}
static_assert(audioPortsInIndexOrder(), "connect_port reads the audio ports' table by index");
