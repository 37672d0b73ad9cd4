// What lilv reads from the bundle: the plug-in's identity, its ports and its
// presets, as a host shows and saves them.
#include <gtest/gtest.h>

#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>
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

// Each of these prefixes ends in '#', so adding a bare name gives a full URI: kLv2 +
// "minorVersion" is the predicate looked up for the minor version.
const std::string kLv2 = "http://lv2plug.in/ns/lv2core#";
const std::string kPortGroups = "http://lv2plug.in/ns/ext/port-groups#";
const std::string kPresets = "http://lv2plug.in/ns/ext/presets#";

// Takes ownership of the node and frees it, so pass it only nodes the caller owns, such as those
// from lilv_port_get, and not the borrowed ones from lilv_port_get_symbol. A null node gives
// "(none)", which lets a test compare two values that are both missing.
std::string text(LilvNode* node)
{
    // The string is copied here because the characters belong to the node, which the next line
    // frees.
    const std::string value = node != nullptr ? lilv_node_as_string(node) : "(none)";
    lilv_node_free(node);
    return value;
}

// Gives -1 for a value that is missing or not an integer. That is below any version number, so an
// absent version fails the checks rather than passing as 0.
int integer(const LilvNode* subject, const std::string& predicate)
{
    LilvNode* value = lilv_world_get(world(), subject, uri(predicate), nullptr);
    const int number = value != nullptr && lilv_node_is_int(value) ? lilv_node_as_int(value) : -1;
    lilv_node_free(value);
    return number;
}

// The bundle's plug-ins, spelled out: sessions name them by URI.
struct PluginCase {
    // A reference, so the case names the table's own entry without copying it. The URI and name
    // beside it are literals, which is what lets a changed entry show up as a failure.
    const Lv2Plugin& entry;
    const char* uri;
    const char* name;
};
const PluginCase kPlugins[] = {
    {kLumpetLv2, "urn:hollowmere:lumpet", "Lumpet"},
    {kLumpetKeyLv2, "urn:hollowmere:lumpet-key", "Lumpet Key"},
};

}  // namespace

TEST(Description, BothPluginsComeFromOneBinaryInOneBundle)
{
    const LilvPlugins* all = lilv_world_get_all_plugins(world());
    // The count is exact, so the lilv world must hold this bundle and no other; a plug-in from
    // elsewhere would fail here.
    ASSERT_EQ(lilv_plugins_size(all), 2u);
    for (const PluginCase& c : kPlugins) {
        const LilvPlugin* p = plugin(c.entry);
        ASSERT_NE(p, nullptr) << c.uri;
        // Called without an argument, plugin() gives plain Lumpet. Its own pass through the loop
        // compares it with itself; the pass for Lumpet Key is the one that proves the shared
        // binary and bundle.
        EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_get_library_uri(p)),
                     lilv_node_as_uri(lilv_plugin_get_library_uri(plugin())));
        EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_get_bundle_uri(p)),
                     lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin())));
    }
}

TEST(Description, IdentityFeaturesAndAReleaseVersion)
{
    for (const PluginCase& c : kPlugins) {
        SCOPED_TRACE(c.uri);
        const LilvPlugin* p = plugin(c.entry);
        ASSERT_NE(p, nullptr);
        const LilvNode* self = lilv_plugin_get_uri(p);
        EXPECT_STREQ(lilv_node_as_uri(self), c.uri);
        EXPECT_EQ(text(lilv_plugin_get_name(p)), c.name);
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
        // Declaring inPlaceBroken would forbid hosts to pass one buffer as both input and output,
        // which the key tests do when they render in place.
        EXPECT_FALSE(lilv_plugin_has_feature(p, uri(kLv2 + "inPlaceBroken")));
        // All of the state is in the control ports: no state interface, no other extension.
        const lv2host::Instance instance(44100.0, c.entry);
        EXPECT_EQ(lilv_instance_get_extension_data(instance.get(), "http://lv2plug.in/ns/ext/state#interface"),
                  nullptr);

        // Hosts hide minor 0 and odd versions as development versions; 1.0.0
        // was 2.0, and the ports added since (the meter outputs) raised it one step.
        const int minor = integer(self, kLv2 + "minorVersion");
        const int micro = integer(self, kLv2 + "microVersion");
        // For a version 1.3.2 this wants minor 2 * (3 + 1) + 2 = 10 and micro 2 * 2 = 4. Doubling
        // keeps both even for whatever the release numbers are.
        EXPECT_EQ(minor, 2 * (kVersionMinor + 1) + 2);
        EXPECT_EQ(micro, 2 * kVersionPatch);
        // States the hosts' rule apart from the formula above, so a later change of the formula
        // that gave an odd or zero minor would still fail. A missing version, read as -1, fails it
        // too.
        EXPECT_TRUE(minor > 0 && minor % 2 == 0 && micro % 2 == 0) << minor << "." << micro;
    }
}

// The symbols are what sessions and presets save values under: they are
// spelled out here, not read from the table, so a change to them shows.
TEST(Description, PortsInTheirOrderWithTheTablesNamesAndDefaults)
{
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    // The position in this array is the port index. Inserting a name anywhere but at the end
    // shifts the indices of the ports after it.
    const char* const symbols[] = {"in_l",    "in_r",    "out_l",   "out_r",  "attack", "release",
                                   "basefrq", "movefrq", "baseres", "moveres", "output"};
    // Only a lower bound, because the meter outputs follow these eleven; their own test checks the
    // exact count. Stopping here keeps the loop from asking for ports that don't exist.
    ASSERT_GE(lilv_plugin_get_num_ports(p), 11u);
    const Node audio = uri(kLv2 + "AudioPort"), control = uri(kLv2 + "ControlPort");
    const Node input = uri(kLv2 + "InputPort"), output = uri(kLv2 + "OutputPort");
    for (std::uint32_t index = 0; index < 11; ++index) {
        SCOPED_TRACE(symbols[index]);
        const LilvPort* port = lilv_plugin_get_port_by_index(p, index);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(p, port)), symbols[index]);
        // The two audio outputs are the only outputs among the first eleven ports; the controls
        // are all inputs.
        const bool isOutput = index == kPortOutLeft || index == kPortOutRight;
        EXPECT_TRUE(lilv_port_is_a(p, port, isOutput ? output : input));
        // Checked in both directions, since a port described as input and output at once would
        // pass the line above.
        EXPECT_FALSE(lilv_port_is_a(p, port, isOutput ? input : output));
        if (index < kFirstControlPort) {
            EXPECT_TRUE(lilv_port_is_a(p, port, audio));
            EXPECT_EQ(text(lilv_port_get(p, port, uri(kPortGroups + "group"))),
                      std::string("urn:hollowmere:lumpet#") + (isOutput ? "out" : "in"));
            // Left and right alternate within each pair: in_l is 0 and out_l is 2, so an even
            // index is left and an odd one right.
            EXPECT_EQ(text(lilv_port_get(p, port, uri(kLv2 + "designation"))),
                      kPortGroups + (index % 2 == 0 ? "left" : "right"));
            continue;
        }
        // The four audio ports come first, so "attack" at index 4 pairs with table entry 0 and
        // "output" at index 10 with entry 6. The table's order and the port order have to change
        // together.
        const ParameterInfo& info = kParameterTable[index - kFirstControlPort];
        EXPECT_TRUE(lilv_port_is_a(p, port, control));
        EXPECT_EQ(text(lilv_port_get_name(p, port)), info.name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // lilv hands over new nodes here, or null for a value the port lacks, and the caller frees
        // them.
        lilv_port_get_range(p, port, &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        // Exact equality on purpose: the default written as text in the bundle has to read back as
        // the very same float as the table's.
        EXPECT_EQ(lilv_node_as_float(def), info.defaultValue);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
    // The ports above only refer to their group by URI. The group must also be described as a
    // stereo group itself, or the reference leads nowhere.
    for (const char* group : {"in", "out"}) {
        const Node node = uri(std::string("urn:hollowmere:lumpet#") + group);
        EXPECT_TRUE(lilv_world_ask(world(), node, uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"),
                                   uri(kPortGroups + "StereoGroup")))
            << group;
    }
}

// The meter outputs come after every port a session knows (Lumpet Key's
// after its key), and a host may leave any of them out.
TEST(Description, MeterOutputsComeLastAndMayBeLeftOut)
{
    const char* const symbols[] = {"env_l",     "env_r",     "cutoff_l",  "cutoff_r",
                                   "damping_l", "damping_r", "meter_rate"};
    const Node control = uri(kLv2 + "ControlPort"), output = uri(kLv2 + "OutputPort");
    const Node optional = uri(kLv2 + "connectionOptional");
    // The number is the index of the first meter port: 4 audio ports and 7 controls make 11, and
    // the two key ports make it 13 for Lumpet Key.
    for (const auto& [entry, first] : {std::pair<const Lv2Plugin&, std::uint32_t>{kLumpetLv2, 11},
                                       {kLumpetKeyLv2, 13}}) {
        SCOPED_TRACE(entry.uri);
        const LilvPlugin* p = plugin(entry);
        ASSERT_NE(p, nullptr);
        // An exact count, 11 + 7 = 18 and 13 + 7 = 20, so a port added after the meters fails here
        // and must be added to this test.
        ASSERT_EQ(lilv_plugin_get_num_ports(p), first + std::size(symbols));
        for (std::uint32_t i = 0; i < std::size(symbols); ++i) {
            SCOPED_TRACE(symbols[i]);
            const LilvPort* port = lilv_plugin_get_port_by_index(p, first + i);
            ASSERT_NE(port, nullptr);
            EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(p, port)), symbols[i]);
            EXPECT_TRUE(lilv_port_is_a(p, port, control));
            EXPECT_TRUE(lilv_port_is_a(p, port, output));
            EXPECT_TRUE(lilv_port_has_property(p, port, optional));
            EXPECT_EQ(text(lilv_port_get_name(p, port)), kMeterPortTable[i].name);
        }
    }
}

#ifdef LUMPET_LV2_UI_LIBRARY
namespace {

// Gathers every object of the given subject and predicate as text, sorted, because lilv's order is
// not something to compare against. No match gives an empty vector.
std::vector<std::string> objects(const LilvNode* subject, const std::string& predicate)
{
    std::vector<std::string> found;
    LilvNodes* nodes = lilv_world_find_nodes(world(), subject, uri(predicate), nullptr);
    LILV_FOREACH (nodes, i, nodes) {
        found.push_back(lilv_node_as_string(lilv_nodes_get(nodes, i)));
    }
    lilv_nodes_free(nodes);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// Each plug-in's UI as a host finds it: an X11 UI in the module of the
// bundle, needing only a parent window and idle calls, hearing every meter
// output in the float protocol, and asking no access to the plug-in.
TEST(Description, EachPluginHasItsX11UiHearingTheMeterOutputs)
{
    const std::string kUi = "http://lv2plug.in/ns/extensions/ui#";
    // Both this path and the one lilv reports go through realpath, so symbolic links or relative
    // parts can't make the same module look like two.
    char* module = realpath(LUMPET_LV2_UI_LIBRARY, nullptr);
    ASSERT_NE(module, nullptr);
    const std::string modulePath = module;
    std::free(module);
    for (const Lv2Plugin& entry : kLv2Plugins) {
        SCOPED_TRACE(entry.uri);
        const LilvPlugin* p = plugin(entry);
        ASSERT_NE(p, nullptr);
        LilvUIs* uis = lilv_plugin_get_uis(p);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        const LilvNode* self = lilv_ui_get_uri(ui);
        EXPECT_STREQ(lilv_node_as_uri(self), entry.ui);
        EXPECT_TRUE(lilv_ui_is_a(ui, uri(kUi + "X11UI")));
        // Two allocators are in play: the parsed path is released with lilv_free, the resolved one
        // with free. A failure in either step leaves "(none)", which can't equal an absolute path.
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* resolved = binary != nullptr ? realpath(binary, nullptr) : nullptr;
        EXPECT_EQ(resolved != nullptr ? std::string(resolved) : "(none)", modulePath);
        lilv_free(binary);
        std::free(resolved);

        // The whole list is compared, so one more required feature fails. The expected names stand
        // in sorted order, as objects() returns them.
        EXPECT_EQ(objects(self, kLv2 + "requiredFeature"),
                  (std::vector<std::string>{kUi + "idleInterface", kUi + "parent"}));
        // The LV2 extensions that give a UI direct access to the plug-in, instance-access and
        // data-access, both have this word in their URI.
        for (const std::string& feature : objects(self, kLv2 + "optionalFeature")) {
            EXPECT_EQ(feature.find("access"), std::string::npos) << feature;
        }
        // Requiring the idle feature is only half of it: the UI must also list the interface as
        // extension data, where a host looks for the function to call.
        const std::vector<std::string> extensions = objects(self, kLv2 + "extensionData");
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), kUi + "idleInterface"), extensions.end());

        std::vector<std::string> heard, want;
        LilvNodes* notes = lilv_world_find_nodes(world(), self, uri(kUi + "portNotification"), nullptr);
        LILV_FOREACH (nodes, i, notes) {
            const LilvNode* note = lilv_nodes_get(notes, i);
            EXPECT_EQ(objects(note, kUi + "plugin"), std::vector<std::string>{entry.uri});
            EXPECT_EQ(objects(note, kUi + "protocol"), std::vector<std::string>{kUi + "floatProtocol"});
            const std::vector<std::string> symbol = objects(note, kLv2 + "symbol");
            heard.insert(heard.end(), symbol.begin(), symbol.end());
        }
        lilv_nodes_free(notes);
        for (const MeterPortInfo& meter : kMeterPortTable) {
            want.push_back(meter.symbol);
        }
        std::sort(heard.begin(), heard.end());
        std::sort(want.begin(), want.end());
        // Repeats are kept in both lists, so a meter announced twice fails just as a missing one
        // does.
        EXPECT_EQ(heard, want);
        // The UI and its URI node are borrowed from this collection, so it is freed only after
        // their last use.
        lilv_uis_free(uis);
    }
}
#endif

namespace {

// A port's range as lilv reads it, "(none)" for what is missing.
std::string range(const LilvPlugin* p, const LilvPort* port)
{
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(p, port, &def, &min, &max);
    return text(def) + " " + text(min) + " " + text(max);
}

// Equal sizes plus every class of the first found in the second means the same set, whatever the
// order. Both collections belong to lilv and are not freed here.
bool sameClasses(const LilvPlugin* a, const LilvPort* portA, const LilvPlugin* b, const LilvPort* portB)
{
    const LilvNodes* ofA = lilv_port_get_classes(a, portA);
    const LilvNodes* ofB = lilv_port_get_classes(b, portB);
    bool same = lilv_nodes_size(ofA) == lilv_nodes_size(ofB);
    LILV_FOREACH (nodes, i, ofA) {
        same = same && lilv_nodes_contains(ofB, lilv_nodes_get(ofA, i));
    }
    return same;
}

}  // namespace

// Lumpet Key: Lumpet's ports at the same indices as Lumpet describes them,
// then the key, which hosts find by its properties, not its index: a stereo
// input group that is a side chain of the main input, connected or not.
TEST(Description, LumpetKeyHasLumpetsPortsThenTheKey)
{
    const LilvPlugin* plain = plugin();
    const LilvPlugin* keyed = plugin(kLumpetKeyLv2);
    ASSERT_TRUE(plain != nullptr && keyed != nullptr);
    const std::string self = "urn:hollowmere:lumpet-key#";
    const Node sideChain = uri(kLv2 + "isSideChain"), optional = uri(kLv2 + "connectionOptional");
    const Node group = uri(kPortGroups + "group"), designation = uri(kLv2 + "designation");
    ASSERT_GE(lilv_plugin_get_num_ports(keyed), 13u);
    for (std::uint32_t index = 0; index < 11; ++index) {
        const LilvPort* a = lilv_plugin_get_port_by_index(plain, index);
        const LilvPort* b = lilv_plugin_get_port_by_index(keyed, index);
        ASSERT_TRUE(a != nullptr && b != nullptr) << index;
        SCOPED_TRACE(lilv_node_as_string(lilv_port_get_symbol(plain, a)));
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(keyed, b)),
                     lilv_node_as_string(lilv_port_get_symbol(plain, a)));
        EXPECT_EQ(text(lilv_port_get_name(keyed, b)), text(lilv_port_get_name(plain, a)));
        EXPECT_TRUE(sameClasses(plain, a, keyed, b));
        EXPECT_EQ(range(keyed, b), range(plain, a));
        EXPECT_EQ(text(lilv_port_get(keyed, b, designation)), text(lilv_port_get(plain, a, designation)));
        const std::string plainGroup = text(lilv_port_get(plain, a, group));
        // Each plug-in has groups of its own, so only the part after '#' must agree:
        // "urn:hollowmere:lumpet#in" becomes "urn:hollowmere:lumpet-key#in". Controls have no
        // group, and their "(none)" has to be compared as it is, without the prefix.
        EXPECT_EQ(text(lilv_port_get(keyed, b, group)),
                  plainGroup == "(none)" ? plainGroup : self + plainGroup.substr(plainGroup.find('#') + 1));
        // If a main port carried this property too, a host searching by it could take that port
        // for the key.
        EXPECT_FALSE(lilv_port_has_property(plain, a, sideChain));
        EXPECT_FALSE(lilv_port_has_property(keyed, b, sideChain));
    }
    const char* const symbols[] = {"key_l", "key_r"};
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(symbols[channel]);
        const LilvPort* port = lilv_plugin_get_port_by_index(keyed, 11 + channel);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(keyed, port)), symbols[channel]);
        EXPECT_TRUE(lilv_port_is_a(keyed, port, uri(kLv2 + "AudioPort")));
        EXPECT_TRUE(lilv_port_is_a(keyed, port, uri(kLv2 + "InputPort")));
        EXPECT_FALSE(lilv_port_is_a(keyed, port, uri(kLv2 + "OutputPort")));
        EXPECT_TRUE(lilv_port_has_property(keyed, port, sideChain));
        EXPECT_TRUE(lilv_port_has_property(keyed, port, optional));
        EXPECT_EQ(text(lilv_port_get(keyed, port, group)), self + "key");
        EXPECT_EQ(text(lilv_port_get(keyed, port, designation)),
                  kPortGroups + (channel == 0 ? "left" : "right"));
    }
    const Node key = uri(self + "key"), type = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    EXPECT_TRUE(lilv_world_ask(world(), key, type, uri(kPortGroups + "StereoGroup")));
    EXPECT_TRUE(lilv_world_ask(world(), key, type, uri(kPortGroups + "InputGroup")));
    EXPECT_TRUE(lilv_world_ask(world(), key, uri(kPortGroups + "sideChainOf"), uri(self + "in")));
    EXPECT_TRUE(lilv_world_ask(world(), lilv_plugin_get_uri(keyed), uri(kPortGroups + "mainInput"),
                               uri(self + "in")));
    // A null object matches anything, so this asks whether plain Lumpet's key group has any type
    // at all; it must not exist.
    EXPECT_FALSE(lilv_world_ask(world(), uri("urn:hollowmere:lumpet#key"), type, nullptr));
}

namespace {

// The URID map a host hands lilv to read state: one number per URI.
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* text)
{
    auto& ids = *static_cast<std::map<std::string, LV2_URID>*>(handle);
    // The size is read before the insertion, so the first URI gets 1 and the second 2; 0 stays
    // unused, as LV2 keeps it for failure. A known URI keeps its number, since emplace does not
    // overwrite.
    return ids.emplace(text, static_cast<LV2_URID>(ids.size() + 1)).first->second;
}

// What one preset gave: the test fills in the URI and label, and takePortValue the values and the
// flag.
struct PresetRead {
    std::string uri;
    std::string label;
    std::map<std::string, float> values;  // by port symbol
    bool allFloats = true;
};

// lilv calls this once for each port value of a state. The user pointer is a pair: the PresetRead
// to fill and the number that mapUri gave the float type.
void takePortValue(const char* symbol, void* user, const void* value, std::uint32_t size,
                   std::uint32_t type)
{
    auto& read = *static_cast<std::pair<PresetRead*, LV2_URID>*>(user);
    // Checked before the copy, so that exactly one float is read. A value of another type is left
    // out, not converted, and the flag records it.
    if (type != read.second || size != sizeof(float)) {
        read.first->allFloats = false;
        return;
    }
    float number = 0.0f;
    std::memcpy(&number, value, sizeof number);
    read.first->values[symbol] = number;
}

}  // namespace

// Each preset as a host loads it (lilv's state from the world), for each
// plug-in: the table's name, all seven values of the table under our
// symbols, and nothing else.
TEST(Description, PresetsAreTheTablesPresetsForEachPlugin)
{
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{&ids, mapUri};
    // Comes from the same map lilv is given, because the numbers mean something only within one
    // map.
    const LV2_URID floatType = mapUri(&ids, "http://lv2plug.in/ns/ext/atom#Float");
    for (const PluginCase& c : kPlugins) {
        SCOPED_TRACE(c.uri);
        const LilvPlugin* p = plugin(c.entry);
        ASSERT_NE(p, nullptr);

        std::map<std::string, PresetRead> found;  // by URI
        LilvNodes* related = lilv_plugin_get_related(p, uri(kPresets + "Preset"));
        LILV_FOREACH (nodes, i, related) {
            const LilvNode* preset = lilv_nodes_get(related, i);
            // The manifest normally only names a preset and points to its file; this loads that
            // file, without which the state would lack its values.
            lilv_world_load_resource(world(), preset);
            LilvState* state = lilv_state_new_from_world(world(), &map, preset);
            ASSERT_NE(state, nullptr) << lilv_node_as_uri(preset);
            PresetRead read;
            read.uri = lilv_node_as_uri(preset);
            // The label belongs to the state, so it is copied before the state is freed. Null
            // becomes an empty string, as a std::string can't be built from null.
            read.label = lilv_state_get_label(state) != nullptr ? lilv_state_get_label(state) : "";
            EXPECT_STREQ(lilv_node_as_uri(lilv_state_get_plugin_uri(state)), c.uri);
            EXPECT_EQ(lilv_state_get_num_properties(state), 0u);
            std::pair<PresetRead*, LV2_URID> target{&read, floatType};
            lilv_state_emit_port_values(state, takePortValue, &target);
            // Copied only after the values were emitted, since the callback writes into the local
            // read and not into the map.
            found[read.uri] = read;
            lilv_state_free(state);
        }
        lilv_nodes_free(related);

        // With this count, finding each table preset by URI below also proves that there are no
        // others.
        ASSERT_EQ(found.size(), static_cast<std::size_t>(kNumPresets));
        for (const Preset& preset : kPresetTable) {
            SCOPED_TRACE(preset.name);
            const auto at = found.find(std::string(c.uri) + "#preset-" + preset.id);
            ASSERT_NE(at, found.end());
            const PresetRead& read = at->second;
            EXPECT_EQ(read.label, preset.name);
            EXPECT_TRUE(read.allFloats);
            // The same reasoning for values: the right number, and every symbol found below,
            // leaves no room for an extra port.
            ASSERT_EQ(read.values.size(), static_cast<std::size_t>(kNumParameters));
            for (const ParameterInfo& info : kParameterTable) {
                const auto value = read.values.find(info.symbol);
                ASSERT_NE(value, read.values.end()) << info.symbol;
                // The table entry's field is a pointer to member, so this picks that parameter's
                // value out of the preset. The comparison is exact, as for the port defaults.
                EXPECT_EQ(value->second, preset.values.*info.field) << info.symbol;
            }
        }
    }
}
