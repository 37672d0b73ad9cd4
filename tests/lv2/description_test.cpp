// What lilv reads from the bundle: the plug-in's identity, its ports and its
// presets, as a host shows and saves them.
#include <gtest/gtest.h>

#include <lv2/urid/urid.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lv2/ports.h"
#include "params/presets.h"
#include "tests/lv2/lilv_host.h"
#include "version/version.h"

namespace {

using lv2host::Node;
using lv2host::plugin;
using lv2host::uri;
using lv2host::world;

const std::string kLv2 = "http://lv2plug.in/ns/lv2core#";
const std::string kPortGroups = "http://lv2plug.in/ns/ext/port-groups#";
const std::string kPresets = "http://lv2plug.in/ns/ext/presets#";

std::string text(LilvNode* node)
{
    const std::string value = node != nullptr ? lilv_node_as_string(node) : "(none)";
    lilv_node_free(node);
    return value;
}

int integer(const LilvNode* subject, const std::string& predicate)
{
    LilvNode* value = lilv_world_get(world(), subject, uri(predicate), nullptr);
    const int number = value != nullptr && lilv_node_is_int(value) ? lilv_node_as_int(value) : -1;
    lilv_node_free(value);
    return number;
}

}  // namespace

TEST(Description, IdentityFeaturesAndAReleaseVersion)
{
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    const LilvNode* self = lilv_plugin_get_uri(p);
    EXPECT_STREQ(lilv_node_as_uri(self), "urn:hollowmere:lumpet");
    EXPECT_EQ(text(lilv_plugin_get_name(p)), "Lumpet");
    EXPECT_EQ(text(lilv_plugin_get_author_name(p)), "hollowmere");
    EXPECT_TRUE(lilv_world_ask(world(), self, uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"),
                               uri(kLv2 + "FilterPlugin")));
    EXPECT_TRUE(lilv_world_ask(world(), self, uri("http://usefulinc.com/ns/doap#license"),
                               uri("http://opensource.org/licenses/mit")));

    LilvNodes* required = lilv_plugin_get_required_features(p);
    EXPECT_EQ(lilv_nodes_size(required), 0u) << "a host lacking any of them refuses the plug-in";
    lilv_nodes_free(required);
    LilvNodes* optional = lilv_plugin_get_optional_features(p);
    EXPECT_TRUE(lilv_nodes_contains(optional, uri(kLv2 + "hardRTCapable")));
    lilv_nodes_free(optional);
    EXPECT_FALSE(lilv_plugin_has_feature(p, uri(kLv2 + "inPlaceBroken")));
    // All of the state is in the control ports: no state interface, no other extension.
    const lv2host::Instance instance;
    EXPECT_EQ(lilv_instance_get_extension_data(instance.get(), "http://lv2plug.in/ns/ext/state#interface"),
              nullptr);

    // Hosts hide minor 0 and odd versions as development versions; 1.0.0 was
    // 2.0, and the ports added since (the meter outputs) raised it one step.
    const int minor = integer(self, kLv2 + "minorVersion");
    const int micro = integer(self, kLv2 + "microVersion");
    EXPECT_EQ(minor, 2 * (kVersionMinor + 1) + 2);
    EXPECT_EQ(micro, 2 * kVersionPatch);
    EXPECT_TRUE(minor > 0 && minor % 2 == 0 && micro % 2 == 0) << minor << "." << micro;
}

// The symbols are what sessions and presets save values under: they are
// spelled out here, not read from the table, so a change to them shows.
TEST(Description, PortsInTheirOrderWithTheTablesNamesAndDefaults)
{
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    const char* const symbols[] = {"in_l",    "in_r",    "out_l",   "out_r",  "attack", "release",
                                   "basefrq", "movefrq", "baseres", "moveres", "output"};
    ASSERT_GE(lilv_plugin_get_num_ports(p), 11u);
    const Node audio = uri(kLv2 + "AudioPort"), control = uri(kLv2 + "ControlPort");
    const Node input = uri(kLv2 + "InputPort"), output = uri(kLv2 + "OutputPort");
    for (std::uint32_t index = 0; index < 11; ++index) {
        SCOPED_TRACE(symbols[index]);
        const LilvPort* port = lilv_plugin_get_port_by_index(p, index);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(p, port)), symbols[index]);
        const bool isOutput = index == kPortOutLeft || index == kPortOutRight;
        EXPECT_TRUE(lilv_port_is_a(p, port, isOutput ? output : input));
        EXPECT_FALSE(lilv_port_is_a(p, port, isOutput ? input : output));
        if (index < kFirstControlPort) {
            EXPECT_TRUE(lilv_port_is_a(p, port, audio));
            EXPECT_EQ(text(lilv_port_get(p, port, uri(kPortGroups + "group"))),
                      std::string("urn:hollowmere:lumpet#") + (isOutput ? "out" : "in"));
            EXPECT_EQ(text(lilv_port_get(p, port, uri(kLv2 + "designation"))),
                      kPortGroups + (index % 2 == 0 ? "left" : "right"));
            continue;
        }
        const ParameterInfo& info = kParameterTable[index - kFirstControlPort];
        EXPECT_TRUE(lilv_port_is_a(p, port, control));
        EXPECT_EQ(text(lilv_port_get_name(p, port)), info.name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(p, port, &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        EXPECT_EQ(lilv_node_as_float(def), info.defaultValue);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
    for (const char* group : {"in", "out"}) {
        const Node node = uri(std::string("urn:hollowmere:lumpet#") + group);
        EXPECT_TRUE(lilv_world_ask(world(), node, uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"),
                                   uri(kPortGroups + "StereoGroup")))
            << group;
    }
}

// The meter outputs come after every port a session knows, and a host may
// leave any of them out.
TEST(Description, MeterOutputsFollowTheElevenPortsAndMayBeLeftOut)
{
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    const char* const symbols[] = {"env_l",     "env_r",     "cutoff_l",  "cutoff_r",
                                   "damping_l", "damping_r", "meter_rate"};
    ASSERT_EQ(lilv_plugin_get_num_ports(p), 11u + std::size(symbols));
    const Node control = uri(kLv2 + "ControlPort"), output = uri(kLv2 + "OutputPort");
    const Node optional = uri(kLv2 + "connectionOptional");
    for (std::uint32_t i = 0; i < std::size(symbols); ++i) {
        SCOPED_TRACE(symbols[i]);
        const LilvPort* port = lilv_plugin_get_port_by_index(p, 11 + i);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(p, port)), symbols[i]);
        EXPECT_TRUE(lilv_port_is_a(p, port, control));
        EXPECT_TRUE(lilv_port_is_a(p, port, output));
        EXPECT_TRUE(lilv_port_has_property(p, port, optional));
        EXPECT_EQ(text(lilv_port_get_name(p, port)), kMeterPortTable[i].name);
    }
}

namespace {

// The URID map a host hands lilv to read state: one number per URI.
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* text)
{
    auto& ids = *static_cast<std::map<std::string, LV2_URID>*>(handle);
    return ids.emplace(text, static_cast<LV2_URID>(ids.size() + 1)).first->second;
}

struct PresetRead {
    std::string uri;
    std::string label;
    std::map<std::string, float> values;  // by port symbol
    bool allFloats = true;
};

void takePortValue(const char* symbol, void* user, const void* value, std::uint32_t size,
                   std::uint32_t type)
{
    auto& read = *static_cast<std::pair<PresetRead*, LV2_URID>*>(user);
    if (type != read.second || size != sizeof(float)) {
        read.first->allFloats = false;
        return;
    }
    float number = 0.0f;
    std::memcpy(&number, value, sizeof number);
    read.first->values[symbol] = number;
}

}  // namespace

// Each preset as a host loads it (lilv's state from the world): the table's
// name, all seven values of the table under our symbols, and nothing else.
TEST(Description, PresetsAreTheTablesPresetsForOurPlugin)
{
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{&ids, mapUri};
    const LV2_URID floatType = mapUri(&ids, "http://lv2plug.in/ns/ext/atom#Float");

    std::map<std::string, PresetRead> found;  // by URI
    LilvNodes* related = lilv_plugin_get_related(p, uri(kPresets + "Preset"));
    LILV_FOREACH (nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(world(), preset);
        LilvState* state = lilv_state_new_from_world(world(), &map, preset);
        ASSERT_NE(state, nullptr) << lilv_node_as_uri(preset);
        PresetRead read;
        read.uri = lilv_node_as_uri(preset);
        read.label = lilv_state_get_label(state) != nullptr ? lilv_state_get_label(state) : "";
        EXPECT_STREQ(lilv_node_as_uri(lilv_state_get_plugin_uri(state)), "urn:hollowmere:lumpet");
        EXPECT_EQ(lilv_state_get_num_properties(state), 0u);
        std::pair<PresetRead*, LV2_URID> target{&read, floatType};
        lilv_state_emit_port_values(state, takePortValue, &target);
        found[read.uri] = read;
        lilv_state_free(state);
    }
    lilv_nodes_free(related);

    ASSERT_EQ(found.size(), static_cast<std::size_t>(kNumPresets));
    for (const Preset& preset : kPresetTable) {
        SCOPED_TRACE(preset.name);
        const auto at = found.find(std::string("urn:hollowmere:lumpet#preset-") + preset.id);
        ASSERT_NE(at, found.end());
        const PresetRead& read = at->second;
        EXPECT_EQ(read.label, preset.name);
        EXPECT_TRUE(read.allFloats);
        ASSERT_EQ(read.values.size(), static_cast<std::size_t>(kNumParameters));
        for (const ParameterInfo& info : kParameterTable) {
            const auto value = read.values.find(info.symbol);
            ASSERT_NE(value, read.values.end()) << info.symbol;
            EXPECT_EQ(value->second, preset.values.*info.field) << info.symbol;
        }
    }
}
