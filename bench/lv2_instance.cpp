/*
 * Loads one LV2 bundle into a lilv world of its own and drives a single plug-in instance from it.
 * The constructor finds ports by symbol, connects the controls and activates; each run then
 * connects the audio ports to that block's buffers and processes. The control ports point into the
 * object's own arrays, so those must stay in place until the destructor has freed the instance.
 */
#include "bench/lv2_instance.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void giveUp(const std::string& what)
{
    std::fprintf(stderr, "LV2 bench: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

Lv2Instance::Lv2Instance(const std::string& bundle, double sampleRate, const ParameterValues& values,
                         bool meters)
    : world_(lilv_world_new())
{
    // lilv expects a bundle's URI to end in a slash, so the folder path gets one.
    LilvNode* bundleUri = lilv_new_file_uri(world_, nullptr, (bundle + "/").c_str());
    lilv_world_load_bundle(world_, bundleUri);
    lilv_node_free(bundleUri);
    LilvNode* uri = lilv_new_uri(world_, "urn:hollowmere:lumpet");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (plugin == nullptr) {
        giveUp("no urn:hollowmere:lumpet in " + bundle);
    }
    // Exits on a missing symbol, so callers can use the index unchecked.
    const auto indexOf = [&](const char* symbol) {
        LilvNode* name = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, name);
        lilv_node_free(name);
        if (port == nullptr) {
            giveUp(std::string("no port ") + symbol);
        }
        return lilv_port_get_index(plugin, port);
    };
    instance_ = lilv_plugin_instantiate(plugin, sampleRate, nullptr);
    if (instance_ == nullptr) {
        giveUp("the plug-in does not instantiate");
    }
    const char* audio[4] = {"in_l", "in_r", "out_l", "out_r"};
    for (int k = 0; k < 4; ++k) {
        audioPort_[k] = indexOf(audio[k]);
    }
    // A port keeps the address it is given, so the values are copied into members that outlive the
    // constructor's argument.
    for (const ParameterInfo& p : kParameterTable) {
        controls_[p.index] = values.*p.field;
        lilv_instance_connect_port(instance_, indexOf(p.symbol), &controls_[p.index]);
    }
    LilvNode* control = lilv_new_uri(world_, LILV_URI_CONTROL_PORT);
    LilvNode* output = lilv_new_uri(world_, LILV_URI_OUTPUT_PORT);
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    // Sized before any address is taken, since growing it later could move connected cells. It is
    // indexed by port number, so cells of other ports stay unused.
    outputs_.assign(ports, 0.0f);
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, output)) {
            lilv_instance_connect_port(instance_, i, meters ? &outputs_[i] : nullptr);
        }
    }
    lilv_node_free(control);
    lilv_node_free(output);
    lilv_instance_activate(instance_);
}

Lv2Instance::~Lv2Instance()
{
    // The reverse of construction: the world goes last because the plug-in's data belongs to it.
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
    lilv_world_free(world_);
}

void Lv2Instance::run(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                      std::uint32_t frames)
{
    // lilv's connect takes a non-const pointer; the plug-in only reads its inputs.
    lilv_instance_connect_port(instance_, audioPort_[0], const_cast<float*>(inLeft));
    lilv_instance_connect_port(instance_, audioPort_[1], const_cast<float*>(inRight));
    lilv_instance_connect_port(instance_, audioPort_[2], outLeft);
    lilv_instance_connect_port(instance_, audioPort_[3], outRight);
    lilv_instance_run(instance_, frames);
}
