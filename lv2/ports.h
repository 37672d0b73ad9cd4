// The LV2 edition's plug-ins and their ports: what the description files say
// and what connect_port's indices mean.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/plugins.h"
#include "params/parameters.h"

// What a port carries, and so where connect_port keeps its pointer.
enum class PortRole : std::uint8_t {
    Input,    // audio, filtered
    Output,   // audio
    Key,      // audio that the envelope follows in place of the input
    Control,  // a parameter's value
    Meter,    // an output: one number of the engine's last meter point of a run
};

struct PortInfo {
    PortRole role;
    std::uint32_t slot;  // the channel (0 left, 1 right); for a control its parameter, for a
                         // meter output its row of kMeterPortTable
    const char* symbol;
    const char* name;
};

// The ports of a plug-in, in index order: sections put one after another.
template <std::size_t N>
struct PortList {
    PortInfo ports[N];
    static constexpr std::uint32_t size = N;
};

template <std::size_t... N>
constexpr PortList<(N + ...)> portList(const PortInfo (&... sections)[N])
{
    PortList<(N + ...)> list{};
    std::size_t at = 0;
    const auto append = [&list, &at](const auto& section) {
        for (const PortInfo& port : section) {
            list.ports[at++] = port;
        }
    };
    (append(sections), ...);
    return list;
}

inline constexpr PortInfo kAudioPorts[] = {
    {PortRole::Input, 0, "in_l", "Left In"},
    {PortRole::Input, 1, "in_r", "Right In"},
    {PortRole::Output, 0, "out_l", "Left Out"},
    {PortRole::Output, 1, "out_r", "Right Out"},
};

constexpr PortList<kNumParameters> controlPortsOfTheTable()
{
    PortList<kNumParameters> list{};
    for (const ParameterInfo& info : kParameterTable) {
        list.ports[info.index] = {PortRole::Control, static_cast<std::uint32_t>(info.index),
                                  info.symbol, info.name};
    }
    return list;
}
inline constexpr PortList<kNumParameters> kControlPorts = controlPortsOfTheTable();

inline constexpr PortInfo kKeyPorts[] = {
    {PortRole::Key, 0, "key_l", "Key Left"},
    {PortRole::Key, 1, "key_r", "Key Right"},
};

// The meter outputs: the last meter point of each run, one number a port,
// for a UI that cannot share the plug-in's memory.
enum class MeterValue { envelope, cutoff, damping, sampleRate };

struct MeterPortInfo {
    const char* symbol;
    const char* name;
    MeterValue value;
    bool right;  // the right channel's, else the left's (the rate has none)
};

inline constexpr MeterPortInfo kMeterPortTable[] = {
    {"env_l", "Left Envelope", MeterValue::envelope, false},
    {"env_r", "Right Envelope", MeterValue::envelope, true},
    {"cutoff_l", "Left Cutoff", MeterValue::cutoff, false},
    {"cutoff_r", "Right Cutoff", MeterValue::cutoff, true},
    {"damping_l", "Left Damping", MeterValue::damping, false},
    {"damping_r", "Right Damping", MeterValue::damping, true},
    {"meter_rate", "Meter Rate", MeterValue::sampleRate, false},
};
inline constexpr std::uint32_t kNumMeterPorts = sizeof kMeterPortTable / sizeof kMeterPortTable[0];

constexpr PortList<kNumMeterPorts> meterPortsOfTheTable()
{
    PortList<kNumMeterPorts> list{};
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        list.ports[i] = {PortRole::Meter, i, kMeterPortTable[i].symbol, kMeterPortTable[i].name};
    }
    return list;
}
inline constexpr PortList<kNumMeterPorts> kMeterPorts = meterPortsOfTheTable();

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

// Every plug-in's first ports. Sessions and presets name ports by symbol and
// hosts connect them by index: a section is only ever appended, after all
// that a plug-in has had; the meter outputs come last.
inline constexpr auto kBasePorts = portList(kAudioPorts, kControlPorts.ports);
inline constexpr auto kLumpetPorts = portList(kBasePorts.ports, kMeterPorts.ports);
inline constexpr auto kLumpetKeyPorts = portList(kBasePorts.ports, kKeyPorts, kMeterPorts.ports);

// The base ports that tests and hosts name by index.
enum Lv2Port : std::uint32_t {
    kPortInLeft = 0,
    kPortInRight,
    kPortOutLeft,
    kPortOutRight,
    kFirstControlPort,
};

constexpr Lv2Port controlPort(ParameterIndex parameter)
{
    return static_cast<Lv2Port>(kFirstControlPort + parameter);
}

// What a control port's float means, in the plug-in and in its UI alike:
// clamped to 0..1, and a NaN (which would silence the channel for as long
// as the host holds it) is the port's default.
inline float controlValue(const ParameterInfo& info, float value)
{
    return std::isnan(value) ? info.defaultValue : clampedParameterValue(value);
}

struct Lv2Plugin {
    const char* uri;          // its identity and major version: never to change
    const char* ui;           // its UI's URI
    const char* name;
    const char* description;  // the file in the bundle with its ports
    const char* presets;      // the file in the bundle with its presets
    const PortInfo* ports;    // in index order
    std::uint32_t numPorts;
};

// One entry per plug-in of the bundle (common/plugins.h), in the order of
// lv2_descriptor's index.
inline constexpr Lv2Plugin kLv2Plugins[] = {
    {"urn:hollowmere:lumpet", "urn:hollowmere:lumpet#ui", kLumpet.name, "Lumpet.ttl",
     "presets.ttl", kLumpetPorts.ports, kLumpetPorts.size},
    {"urn:hollowmere:lumpet-key", "urn:hollowmere:lumpet-key#ui", kLumpetKey.name,
     "LumpetKey.ttl", "LumpetKey-presets.ttl", kLumpetKeyPorts.ports, kLumpetKeyPorts.size},
};
inline constexpr std::uint32_t kNumLv2Plugins = sizeof kLv2Plugins / sizeof kLv2Plugins[0];

inline constexpr const Lv2Plugin& kLumpetLv2 = kLv2Plugins[0];
inline constexpr const Lv2Plugin& kLumpetKeyLv2 = kLv2Plugins[1];

constexpr bool sameText(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

constexpr std::uint32_t countRole(const Lv2Plugin& plugin, PortRole role)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < plugin.numPorts; ++i) {
        count += plugin.ports[i].role == role;
    }
    return count;
}

// The index of the plug-in's first meter output (they follow one another).
constexpr std::uint32_t firstMeterPort(const Lv2Plugin& plugin)
{
    std::uint32_t i = 0;
    while (i < plugin.numPorts && plugin.ports[i].role != PortRole::Meter) {
        ++i;
    }
    return i;
}

// connect_port stores each pointer by role and slot, and run reads every
// control: a slot within its array, each stereo slot, each parameter and
// each meter output once, a key of two channels or none, every symbol once,
// the meter outputs last and together.
constexpr bool portsAreWellFormed(const Lv2Plugin& plugin)
{
    if (countRole(plugin, PortRole::Input) != 2 || countRole(plugin, PortRole::Output) != 2 ||
        countRole(plugin, PortRole::Control) != static_cast<std::uint32_t>(kNumParameters) ||
        (countRole(plugin, PortRole::Key) != 0 && countRole(plugin, PortRole::Key) != 2) ||
        countRole(plugin, PortRole::Meter) != kNumMeterPorts ||
        firstMeterPort(plugin) + kNumMeterPorts != plugin.numPorts) {
        return false;
    }
    for (std::uint32_t i = 0; i < plugin.numPorts; ++i) {
        const PortInfo& port = plugin.ports[i];
        const std::uint32_t slots = port.role == PortRole::Control ? static_cast<std::uint32_t>(kNumParameters)
                                    : port.role == PortRole::Meter ? kNumMeterPorts
                                                                   : 2u;
        if (port.slot >= slots) {
            return false;
        }
        for (std::uint32_t j = 0; j < i; ++j) {
            const PortInfo& other = plugin.ports[j];
            if ((other.role == port.role && other.slot == port.slot) ||
                sameText(other.symbol, port.symbol)) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool pluginsAreWellFormed()
{
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        if (!portsAreWellFormed(plugin)) {
            return false;
        }
    }
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        for (std::uint32_t i = 0; i < kBasePorts.size; ++i) {
            if (plugin.numPorts < kBasePorts.size || plugin.ports[i].role != kBasePorts.ports[i].role ||
                !sameText(plugin.ports[i].symbol, kBasePorts.ports[i].symbol)) {
                return false;
            }
        }
    }
    return kBasePorts.ports[kPortInLeft].role == PortRole::Input &&
           kBasePorts.ports[kPortOutRight].role == PortRole::Output &&
           kBasePorts.ports[controlPort(kAttack)].role == PortRole::Control &&
           kBasePorts.size == controlPort(kOutput) + 1u;
}
static_assert(pluginsAreWellFormed(),
              "each port once; every plug-in begins with the base ports, at the indices above");
