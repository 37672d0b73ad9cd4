// The LV2 edition's identity and ports: what its description files say and
// what connect_port's indices mean.
#pragma once

#include <cstdint>

#include "params/parameters.h"

constexpr const char* kLv2PluginUri = "urn:hollowmere:lumpet";

// Ports in index order: two audio inputs, two audio outputs, then the seven
// controls in parameter order.
enum Lv2Port : std::uint32_t {
    kPortInLeft = 0,
    kPortInRight,
    kPortOutLeft,
    kPortOutRight,
    kFirstControlPort,
    kNumPorts = kFirstControlPort + kNumParameters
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
