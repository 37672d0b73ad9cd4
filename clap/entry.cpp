// The file's entry record, `clap_entry`, the only symbol it exports, and
// the plugin factory and descriptor it leads to.
#include <cstring>

#include "clap/instance.h"
#include "version/version.h"

namespace {

constexpr const char* kPluginId = "com.hollowmere.lumpet";  // stable forever: sessions name it
constexpr const char* kFeatures[] = {"audio-effect", "filter", "stereo", nullptr};

constexpr clap_plugin_descriptor kDescriptor = {
    kClapVersion,
    kPluginId,
    "Lumpet",
    "hollowmere",
    "",
    "",
    "",
    kVersionText,
    "Stereo envelope filter: the input's level moves a resonant filter's cutoff and resonance",
    kFeatures,
};

// Any thread.
std::uint32_t pluginCount(const clap_plugin_factory* /*factory*/)
{
    return 1;
}

// Any thread: index 0 is Lumpet, any other none.
const clap_plugin_descriptor* pluginDescriptor(const clap_plugin_factory* /*factory*/,
                                               std::uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}

// Any thread: a new instance for our id, null for any other; the host
// record is kept for the editor, not called yet.
const clap_plugin* createPlugin(const clap_plugin_factory* /*factory*/, const clap_host* host,
                                const char* pluginId)
{
    if (pluginId == nullptr || std::strcmp(pluginId, kPluginId) != 0) {
        return nullptr;
    }
    return createInstance(host);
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

const clap_plugin_descriptor& lumpetDescriptor()
{
    return kDescriptor;
}

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry clap_entry = {
    kClapVersion, entryInit, entryDeinit, getFactory};
