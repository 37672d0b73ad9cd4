// The factory presets for CLAP hosts: the preset-discovery factory that
// lists them (inside the plug-in file, for every plug-in of the file) and
// the preset-load extension that loads one into an instance. Both read the
// one preset table; a preset's load key is its id, which never changes.
#include <cstdlib>
#include <cstring>
#include <new>

#include "clap/instance.h"
#include "clap/interface/gui.h"
#include "params/presets.h"

namespace {

constexpr clap_preset_discovery_provider_descriptor kProviderDescriptor = {
    kClapVersion, "com.hollowmere.lumpet.factory-presets", "Lumpet factory presets", "hollowmere"};

// The presets are inside the plug-in file: no path, no file type.
constexpr clap_preset_discovery_location kLocation = {
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Lumpet factory presets",
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};

// The preset whose load key this is, or null; keys are matched exactly.
const Preset* presetOfKey(const char* key)
{
    for (const Preset& preset : kPresetTable) {
        if (key != nullptr && std::strcmp(key, preset.id) == 0) {
            return &preset;
        }
    }
    return nullptr;
}

bool isOurLocation(std::uint32_t kind, const char* location)
{
    return kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && location == nullptr;
}

struct Provider {
    clap_preset_discovery_provider record;  // its provider_data is this object
    const clap_preset_discovery_indexer* indexer;
};

// The host's thread for this provider (not thread-safe): the one location.
bool providerInit(const clap_preset_discovery_provider* provider)
{
    const clap_preset_discovery_indexer* indexer = static_cast<Provider*>(provider->provider_data)->indexer;
    return indexer != nullptr && indexer->declare_location != nullptr &&
           indexer->declare_location(indexer, &kLocation);
}

void providerDestroy(const clap_preset_discovery_provider* provider)
{
    Provider* object = static_cast<Provider*>(provider->provider_data);
    object->~Provider();
    std::free(object);
}

// The provider's thread: every preset, named, for every plug-in of the
// file, as factory content; the same answer on every call.
bool providerMetadata(const clap_preset_discovery_provider* /*provider*/, std::uint32_t kind,
                      const char* location, const clap_preset_discovery_metadata_receiver* receiver)
{
    if (receiver == nullptr) {
        return false;
    }
    if (!isOurLocation(kind, location)) {
        receiver->on_error(receiver, 0, "Lumpet's presets are inside the plug-in file, at no other location");
        return false;
    }
    for (const Preset& preset : kPresetTable) {
        if (!receiver->begin_preset(receiver, preset.name, preset.id)) {
            break;  // the host wants no more
        }
        for (std::uint32_t i = 0; const clap_plugin_descriptor* plugin = lumpetPluginDescriptor(i); ++i) {
            const clap_universal_plugin_id id = {"clap", plugin->id};
            receiver->add_plugin_id(receiver, &id);
        }
        receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    }
    return true;
}

const void* providerExtension(const clap_preset_discovery_provider* /*provider*/, const char* /*id*/)
{
    return nullptr;
}

// Any thread.
std::uint32_t providerCount(const clap_preset_discovery_factory* /*factory*/)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor* providerDescriptor(
    const clap_preset_discovery_factory* /*factory*/, std::uint32_t index)
{
    return index == 0 ? &kProviderDescriptor : nullptr;
}

// Any thread: a provider for our id, null for another or without memory.
// It calls nothing of the indexer's until init.
const clap_preset_discovery_provider* createProvider(const clap_preset_discovery_factory* /*factory*/,
                                                     const clap_preset_discovery_indexer* indexer,
                                                     const char* providerId)
{
    if (providerId == nullptr || std::strcmp(providerId, kProviderDescriptor.id) != 0) {
        return nullptr;
    }
    void* storage = std::malloc(sizeof(Provider));
    if (storage == nullptr) {
        return nullptr;
    }
    Provider* provider = new (storage) Provider{};
    provider->record = {&kProviderDescriptor, provider,         providerInit,
                        providerDestroy,      providerMetadata, providerExtension};
    provider->indexer = indexer;
    return &provider->record;
}

constexpr clap_preset_discovery_factory kDiscovery = {providerCount, providerDescriptor, createProvider};

// Main thread: a known key sets the seven values as a host's parameter
// changes would (the audio thread takes them as it takes any change; one
// float at a time, as a loaded state), then the host learns that values
// changed and the preset loaded. Anything else changes nothing and is
// reported to the host.
bool fromLocation(const clap_plugin* plugin, std::uint32_t kind, const char* location, const char* key)
{
    Instance& instance = instanceOf(plugin);
    const clap_host* host = instance.host;
    const clap_host_preset_load* told = instance.hostPresetLoad;
    const Preset* preset = isOurLocation(kind, location) ? presetOfKey(key) : nullptr;
    if (preset == nullptr) {
        if (told != nullptr && told->on_error != nullptr) {
            told->on_error(host, kind, location, key, 0,
                           isOurLocation(kind, location) ? "Lumpet has no factory preset of this key"
                                                         : "Lumpet's presets are inside the plug-in file");
        }
        return false;
    }
    for (const ParameterInfo& info : kParameterTable) {
        applyHostValue(instance.core.values, static_cast<std::uint32_t>(info.index), preset->values.*info.field);
    }
    if (instance.hostParams != nullptr && instance.hostParams->rescan != nullptr) {
        instance.hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    }
    if (told != nullptr && told->loaded != nullptr) {
        told->loaded(host, kind, location, key);
    }
    return true;
}

}  // namespace

const clap_preset_discovery_factory& lumpetPresetDiscovery()
{
    return kDiscovery;
}

const clap_plugin_preset_load kLumpetPresetLoad = {fromLocation};
