// The file's entry record, `clap_entry`, the only symbol it exports, and
// the plugin factory and descriptors it leads to.
#include <cstring>

#include "clap/instance.h"
#include "version/version.h"

namespace {

constexpr const char* kFeatures[] = {"audio-effect", "filter", "stereo", nullptr};

// One entry per plug-in in the file, in factory order; everything else they
// share. Plug-in ids are stable forever: sessions name them.
struct Plugin {
    clap_plugin_descriptor descriptor;
    const PluginKind* kind;
};

constexpr Plugin describe(const char* id, const PluginKind& kind)
{
    return {{kClapVersion, id, kind.name, "hollowmere", "", "", "", kVersionText, kind.description,
             kFeatures},
            &kind};
}

constexpr Plugin kPlugins[] = {
    describe("com.hollowmere.lumpet", kLumpet),
    describe("com.hollowmere.lumpet-key", kLumpetKey),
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
// host record is kept for the editor, not called yet.
const clap_plugin* createPlugin(const clap_plugin_factory* /*factory*/, const clap_host* host,
                                const char* pluginId)
{
    for (const Plugin& plugin : kPlugins) {
        if (pluginId != nullptr && std::strcmp(pluginId, plugin.descriptor.id) == 0) {
            return createInstance(plugin.descriptor, *plugin.kind, host);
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
