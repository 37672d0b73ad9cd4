/*
 * Runs plug-ins of the build tree's bundle through lilv, from one world shared by the whole
 * process. Building an Instance looks the plug-in up by URI, instantiates it, connects its control
 * and meter ports to the object's own arrays and activates it last. From then on values pass
 * through that memory: set() fills the control cells, a run reads them and writes the meter cells.
 * render() cuts a long input into runs, moving the key ports along with the audio when given a
 * key.
 */
#include "tests/lv2/lilv_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>


namespace lv2host {

LilvWorld* world()
{
    // Built on the first call and never freed, so plug-in and port pointers taken from it stay
    // valid.
    static LilvWorld* const loaded = [] {
        LilvWorld* w = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri(w, nullptr, LUMPET_LV2_BUNDLE);
        lilv_world_load_bundle(w, bundle);
        lilv_node_free(bundle);
        return w;
    }();
    return loaded;
}

const LilvPlugin* plugin(const Lv2Plugin& entry)
{
    const Node id = uri(entry.uri);
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world()), id);
    // A failed expectation does not stop the test, so null still reaches the caller; the
    // constructor checks for it before instantiating.
    EXPECT_NE(found, nullptr) << LUMPET_LV2_BUNDLE " does not give " << entry.uri;
    return found;
}

Node uri(const std::string& text)
{
    return Node(lilv_new_uri(world(), text.c_str()));
}

Instance::Instance(double sampleRate, const Lv2Plugin& entry)
    : plugin_(plugin(entry)), keyed_(countRole(entry, PortRole::Key) != 0)
{
    instance_ = plugin_ != nullptr ? lilv_plugin_instantiate(plugin_, sampleRate, nullptr) : nullptr;
    if (instance_ == nullptr) {
        ADD_FAILURE() << "no instance";
        std::abort();  // every test needs one
    }
    set(defaultParameterValues());
    // The ports keep these addresses, so one connection is enough: a later write to a cell is seen
    // by the next run.
    for (const ParameterInfo& info : kParameterTable) {
        lilv_instance_connect_port(instance_, controlPort(info.index), &controls[info.index]);
    }
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        // By symbol, as a host finds them.
        const Node symbol(lilv_new_string(world(), kMeterPortTable[i].symbol));
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, symbol);
        if (port == nullptr) {
            ADD_FAILURE() << "no meter output " << kMeterPortTable[i].symbol;
            std::abort();
        }
        meterPorts_[i] = lilv_port_get_index(plugin_, port);
        meters[i] = -1.0f;  // no meter value is negative: a port never written shows
        lilv_instance_connect_port(instance_, meterPorts_[i], &meters[i]);
    }
    lilv_instance_activate(instance_);
}

Instance::~Instance()
{
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

void Instance::set(const ParameterValues& values)
{
    for (const ParameterInfo& info : kParameterTable) {
        controls[info.index] = values.*info.field;
    }
}

void Instance::activate()
{
    lilv_instance_deactivate(instance_);
    lilv_instance_activate(instance_);
}

void Instance::run(const float* inL, const float* inR, float* outL, float* outR,
                   std::uint32_t frames)
{
    lilv_instance_connect_port(instance_, kPortInLeft, const_cast<float*>(inL));
    lilv_instance_connect_port(instance_, kPortInRight, const_cast<float*>(inR));
    lilv_instance_connect_port(instance_, kPortOutLeft, outL);
    lilv_instance_connect_port(instance_, kPortOutRight, outR);
    lilv_instance_run(instance_, frames);
}

void Instance::connectKey(const float* left, const float* right)
{
    const char* const symbols[] = {"key_l", "key_r"};
    const float* const data[] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        if (keyPorts_[channel] == nullptr) {
            // Looked up at the first key, then kept. The temporary symbol node lives until the
            // full expression ends, after the lookup has returned.
            keyPorts_[channel] = lilv_plugin_get_port_by_symbol(
                plugin_, Node(lilv_new_string(world(), symbols[channel])));
        }
        if (keyPorts_[channel] == nullptr) {
            ADD_FAILURE() << lilv_node_as_uri(lilv_plugin_get_uri(plugin_)) << " has no "
                          << symbols[channel];
            return;
        }
        // The connection outlasts the call, so the buffers must live until the ports are connected
        // elsewhere or to null.
        lilv_instance_connect_port(instance_, lilv_port_get_index(plugin_, keyPorts_[channel]),
                                   const_cast<float*>(data[channel]));
    }
}

testhost::Stereo<float> Instance::render(const testhost::Stereo<float>& input,
                                         const std::vector<std::uint32_t>& lengths,
                                         const testhost::Stereo<float>* key)
{
    testhost::Stereo<float> output(input.frames());
    std::size_t at = 0;
    // With lengths {500} and 1200 frames the runs are 500, 500 and 200. A length of 0 makes a run
    // that does not advance, so at least one length must be above 0 or the loop never ends.
    for (std::size_t n = 0; at < input.frames(); ++n) {
        const std::uint32_t frames = static_cast<std::uint32_t>(
            std::min<std::size_t>(lengths[n % lengths.size()], input.frames() - at));
        if (key != nullptr) {
            connectKey(key->left.data() + at, key->right.data() + at);
        }
        run(input.left.data() + at, input.right.data() + at, output.left.data() + at,
            output.right.data() + at, frames);
        at += frames;
    }
    return output;
}

}  // namespace lv2host
