#include "tests/lv2/lilv_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "lv2/ports.h"

namespace lv2host {

LilvWorld* world()
{
    static LilvWorld* const loaded = [] {
        LilvWorld* w = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri(w, nullptr, LUMPET_LV2_BUNDLE);
        lilv_world_load_bundle(w, bundle);
        lilv_node_free(bundle);
        return w;
    }();
    return loaded;
}

const LilvPlugin* plugin()
{
    const Node id = uri(kLv2PluginUri);
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world()), id);
    EXPECT_NE(found, nullptr) << LUMPET_LV2_BUNDLE " does not give " << kLv2PluginUri;
    return found;
}

Node uri(const std::string& text)
{
    return Node(lilv_new_uri(world(), text.c_str()));
}

Instance::Instance(double sampleRate)
{
    const LilvPlugin* p = plugin();
    instance_ = p != nullptr ? lilv_plugin_instantiate(p, sampleRate, nullptr) : nullptr;
    if (instance_ == nullptr) {
        ADD_FAILURE() << "no instance";
        std::abort();  // every test needs one
    }
    set(defaultParameterValues());
    for (const ParameterInfo& info : kParameterTable) {
        lilv_instance_connect_port(instance_, controlPort(info.index), &controls[info.index]);
    }
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        meters[i] = -1.0f;  // no meter value is negative: a port never written shows
        lilv_instance_connect_port(instance_, kFirstMeterPort + i, &meters[i]);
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

testhost::Stereo<float> Instance::render(const testhost::Stereo<float>& input,
                                         const std::vector<std::uint32_t>& lengths)
{
    testhost::Stereo<float> output(input.frames());
    std::size_t at = 0;
    for (std::size_t n = 0; at < input.frames(); ++n) {
        const std::uint32_t frames = static_cast<std::uint32_t>(
            std::min<std::size_t>(lengths[n % lengths.size()], input.frames() - at));
        run(input.left.data() + at, input.right.data() + at, output.left.data() + at,
            output.right.data() + at, frames);
        at += frames;
    }
    return output;
}

}  // namespace lv2host
