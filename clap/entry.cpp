// The file's entry record, `clap_entry`, the only symbol it exports, and
// the plugin factory and descriptors it leads to.
#include <cstring>

#include "clap/instance.h"
#include "version/version.h"

namespace {

constexpr const char* kFeatures[] = {"audio-effect", "filter", "stereo", nullptr};

// Plug-in ids are stable forever: sessions name them.
constexpr clap_plugin_descriptor describe(const char* id, const char* name, const char* description)
{
    return {kClapVersion, id, name, "hollowmere", "", "", "", kVersionText, description, kFeatures};
}

// One entry per plug-in in the file; everything else they share.
struct Plugin {
    clap_plugin_descriptor descriptor;
    bool keyed;  // a second input port, the key, that the envelope follows
};

constexpr Plugin kPlugins[] = {
    {describe("com.hollowmere.lumpet", "Lumpet",
              "Stereo envelope filter: the input's level moves a resonant filter's cutoff and "
              "resonance"),
     false},
    {describe("com.hollowmere.lumpet-key", "Lumpet Key",
              "Stereo envelope filter keyed by another signal: the key's level moves a resonant "
              "filter's cutoff and resonance"),
     true},
};
constexpr std::uint32_t kNumPlugins = sizeof kPlugins / sizeof kPlugins[0];

// Any thread.
std::uint32_t pluginCount(const clap_plugin_factory* /*factory*/)
{
    return kNumPlugins;
}

// Any thread: index 0 is Lumpet, 1 Lumpet Key, any other none.
const clap_plugin_descriptor* pluginDescriptor(const clap_plugin_factory* /*factory*/,
                                               std::uint32_t index)
{
    return index < kNumPlugins ? &kPlugins[index].descriptor : nullptr;
}

// Any thread: a new instance for one of our ids, null for any other; the
// host record is not used.
const clap_plugin* createPlugin(const clap_plugin_factory* /*factory*/, const clap_host* /*host*/,
                                const char* pluginId)
{
    for (const Plugin& plugin : kPlugins) {
        if (pluginId != nullptr && std::strcmp(pluginId, plugin.descriptor.id) == 0) {
            return createInstance(plugin.descriptor, plugin.keyed);
        }
    }
    return nullptr;
}

constexpr clap_plugin_factory kFactory = {pluginCount, pluginDescriptor, createPlugin};

// Main thread, first of all calls (scanners too, maybe more than once):
// nothing to prepare.
bool entryInit(const char* /*pluginPath*/)
{
    return true;
}

// Main thread, last: nothing to release.
void entryDeinit() {}

// Any thread.
const void* getFactory(const char* factoryId)
{
    return factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory
                                                                                       : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry clap_entry = {
    kClapVersion, entryInit, entryDeinit, getFactory};
