// The plug-ins a VST3, CLAP or LV2 file holds: plain Lumpet and Lumpet Key,
// one entry each. An edition's own table pairs each entry with that format's
// identity (class ID, plugin id, URI); the rest of an edition is the same
// code for both.
#pragma once

struct PluginKind {
    const char* name;
    const char* description;  // one line
    bool keyed;  // a stereo key input, which the envelope follows in place of the main input
};

constexpr PluginKind kLumpet = {
    "Lumpet",
    "Stereo envelope filter: the input's level moves a resonant filter's cutoff and resonance",
    false};

constexpr PluginKind kLumpetKey = {
    "Lumpet Key",
    "Stereo envelope filter keyed by another signal: the key's level moves a resonant filter's "
    "cutoff and resonance",
    true};

// The key an edition hands the engine: the host's two key channels, or null
// channels (a silent key: the envelope rests at its floor) when the host
// handed none over. Null for plain Lumpet, whose input is the key.
template <class Sample>
const Sample* const* editionKey(const PluginKind& kind, const Sample* const* hostChannels)
{
    static const Sample* const kSilentKey[2] = {nullptr, nullptr};
    if (!kind.keyed) {
        return nullptr;
    }
    return hostChannels != nullptr ? hostChannels : kSilentKey;
}
