// What a host reads before it processes: the entry, the factory and the
// descriptor, the ports, the parameters and their texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "tests/clap/clap_host.h"
#include "version/version.h"

namespace {

using claphost::Plugin;

}  // namespace

// Walks the path a host takes: entry, factory, descriptor, instance. Each step also asks for
// something that does not exist and expects null.
TEST(Entry, LeadsToLumpetAndLumpetKeyWithTheirDescriptors)
{
    const clap_plugin_entry& entry = claphost::entry();
    EXPECT_GE(entry.clap_version.major, 1u);
    EXPECT_TRUE(entry.init(claphost::clapPath().c_str()));  // a second init, as a rescan does
    // A factory id the file does not offer, and a null id, must both come back as null rather than
    // as the plug-in factory.
    EXPECT_EQ(nullptr, entry.get_factory("clap.plugin-invalidation-factory"));
    EXPECT_EQ(nullptr, entry.get_factory(nullptr));

    const clap_plugin_factory& factory = claphost::factory();
    ASSERT_EQ(2u, factory.get_plugin_count(&factory));
    // Index 2 equals the count, so it is the first one out of range.
    EXPECT_EQ(nullptr, factory.get_plugin_descriptor(&factory, 2));
    const struct {
        const char* id;
        const char* name;
    } plugins[] = {{claphost::kLumpetId, "Lumpet"}, {claphost::kLumpetKeyId, "Lumpet Key"}};
    const clap_plugin_descriptor* descriptors[2] = {};
    for (std::uint32_t index = 0; index < 2; ++index) {
        const clap_plugin_descriptor* d = factory.get_plugin_descriptor(&factory, index);
        ASSERT_NE(nullptr, d);
        // Kept past the loop because the descriptions are compared with each other and the first
        // pointer is compared with a later instance's.
        descriptors[index] = d;
        EXPECT_GE(d->clap_version.major, 1u);
        EXPECT_STREQ(plugins[index].id, d->id);
        EXPECT_STREQ(plugins[index].name, d->name);
        EXPECT_STREQ("hollowmere", d->vendor);
        EXPECT_STREQ(kVersionText, d->version);
        ASSERT_NE(nullptr, d->description);
        EXPECT_GT(std::strlen(d->description), 10u);
        EXPECT_EQ(nullptr, std::strchr(d->description, '\n'));
        // These may be empty strings, but not null.
        for (const char* text : {d->url, d->manual_url, d->support_url}) {
            EXPECT_NE(nullptr, text);
        }
        std::vector<std::string> features;
        for (const char* const* f = d->features; *f != nullptr; ++f) {
            features.emplace_back(*f);
        }
        // Comparing whole vectors fixes the order and the number of the features, not just their
        // presence.
        EXPECT_EQ((std::vector<std::string>{"audio-effect", "filter", "stereo"}), features);
        Plugin plugin(false, 44100.0, d->id);  // each instance carries its own descriptor
        // This compares addresses, not text: an instance has to point at the very record the
        // factory hands out, so a copy with equal strings would fail.
        EXPECT_EQ(d, plugin.record()->desc) << d->id;
    }
    EXPECT_STRNE(descriptors[0]->description, descriptors[1]->description);
    const clap_plugin_descriptor* d = descriptors[0];

    // Near misses catch a comparison by prefix: the first id is one character short, the second
    // one too long, and the third begins with the whole of Lumpet's id yet falls one short of
    // Lumpet Key's.
    for (const char* id : std::initializer_list<const char*>{"com.hollowmere.lumpe", "com.hollowmere.lumpet2", "com.hollowmere.lumpet-ke", "", nullptr}) {
        EXPECT_EQ(nullptr, factory.create_plugin(&factory, claphost::host(), id)) << (id ? id : "null");
    }
    // Creating, initialising and asking for extensions calls nothing of the host's.
    claphost::hostCalls() = 0;
    {
        // The inner scope ends before the counter is read, so calls made while the instance is
        // destroyed would count as well.
        Plugin plugin(false);
        EXPECT_EQ(d, plugin.record()->desc);
        for (const char* id :
             std::initializer_list<const char*>{"clap.gui.", "clap.latency", "clap.note-ports", "clap.params.", "", nullptr}) {
            EXPECT_EQ(nullptr, plugin.record()->get_extension(plugin.record(), id)) << (id ? id : "null");
        }
        plugin.record()->on_main_thread(plugin.record());
    }
    EXPECT_EQ(0, claphost::hostCalls());
}

TEST(Ports, OneStereoPortEachWayInPlaceWithItself)
{
    Plugin plugin(false);
    const clap_plugin_audio_ports& ports = plugin.ports();
    for (const bool isInput : {true, false}) {
        ASSERT_EQ(1u, ports.count(plugin.record(), isInput));
        clap_audio_port_info info;
        // Filled with a non-zero pattern so that a field the plug-in forgets to write cannot pass
        // by chance: an unwritten id would read 0x5a5a5a5a, not 0.
        std::memset(&info, 0x5a, sizeof info);
        ASSERT_TRUE(ports.get(plugin.record(), 0, isInput, &info));
        EXPECT_EQ(0u, info.id);
        EXPECT_STREQ(isInput ? "Input" : "Output", info.name);
        EXPECT_EQ(CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS, info.flags);
        EXPECT_EQ(2u, info.channel_count);
        EXPECT_STREQ("stereo", info.port_type);
        // The pair is named by the id of the port on the other side; both ports have id 0, so each
        // names the other.
        EXPECT_EQ(0u, info.in_place_pair);
        EXPECT_FALSE(ports.get(plugin.record(), 1, isInput, &info));
        EXPECT_FALSE(ports.get(plugin.record(), 0, isInput, nullptr));
    }
}

TEST(Parameters, InfoAndValuesComeFromTheTable)
{
    Plugin plugin(false);
    const clap_plugin_params& params = plugin.params();
    ASSERT_EQ(7u, params.count(plugin.record()));
    for (const ParameterInfo& expected : kParameterTable) {
        clap_param_info info;
        std::memset(&info, 0x5a, sizeof info);
        ASSERT_TRUE(params.get_info(plugin.record(), expected.index, &info));
        // Ids are the table indices, which is why the rest of the tests use 0 to 6 for either.
        EXPECT_EQ(static_cast<std::uint32_t>(expected.index), info.id);
        // Equality, not a bit test: a further flag, such as stepped or read-only, would fail here.
        EXPECT_EQ(CLAP_PARAM_IS_AUTOMATABLE, info.flags);
        EXPECT_EQ(nullptr, info.cookie);
        EXPECT_STREQ(expected.name, info.name);
        EXPECT_STREQ("", info.module);
        EXPECT_EQ(0.0, info.min_value);
        EXPECT_EQ(1.0, info.max_value);
        // Compared exactly, without a tolerance, so the host has to see the table's number itself
        // and not a rounded decimal.
        EXPECT_EQ(double{expected.defaultValue}, info.default_value);
        EXPECT_EQ(double{expected.defaultValue}, plugin.value(info.id));
    }
    clap_param_info info;
    EXPECT_FALSE(params.get_info(plugin.record(), 7, &info));
    EXPECT_FALSE(params.get_info(plugin.record(), 0, nullptr));
    double value = 0.25;
    EXPECT_FALSE(params.get_value(plugin.record(), 7, &value));
    // As a signed 32-bit number this id is -1, which would slip through a check that only asks
    // whether it is below 7.
    EXPECT_FALSE(params.get_value(plugin.record(), 0xFFFFFFFFu, &value));
    EXPECT_FALSE(params.get_value(plugin.record(), 0, nullptr));
    // The refused calls must leave the caller's variable as it was.
    EXPECT_EQ(0.25, value);
}

// value_to_text is exactly the VST2 edition's display of the float nearest
// the value, also outside 0..1; it refuses an id past the table and a
// buffer too small for the text.
TEST(Parameters, TextsAreTheVst2EditionsDisplay)
{
    Plugin plugin(false);
    testhost::Effect vst2;
    // Some of these differ from their nearest float: 0.5 + 1e-12 becomes 0.5 and 0.99999999
    // becomes 1.0, so a display worked out from the double could show other digits.
    const double values[] = {0.0, 1.0, 0.7, 0.109211, 1e-7, 0.5 + 1e-12, 0.99999999, -0.5, 2.5,
                             123456.0, 1e30, -1e30, std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        for (const ParameterInfo& info : kParameterTable) {
            vst2.setParameter(info.index, static_cast<float>(v));
            EXPECT_EQ(vst2.text(effGetParamDisplay, info.index), plugin.text(info.index, v)) << v;
        }
    }
    const clap_plugin_params& params = plugin.params();
    char buffer[16];
    // The text has 8 characters, so 9 bytes with the terminator is the smallest buffer that works
    // and 8 must fail. The float nearest 0.7 is about 0.69999999, and cutting off its digits gives
    // 0.699999, not 0.700000.
    EXPECT_TRUE(params.value_to_text(plugin.record(), 0, 0.7, buffer, 9));
    EXPECT_STREQ("0.699999", buffer);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(params.value_to_text(plugin.record(), 0, 0.7, buffer, 8));
    EXPECT_FALSE(params.value_to_text(plugin.record(), 0, 0.7, buffer, 0));
    EXPECT_EQ('x', buffer[8]);  // nothing written past what it was given
    // Five characters and the terminator: again an exact fit.
    EXPECT_TRUE(params.value_to_text(plugin.record(), 0, 1e30, buffer, 6));
    EXPECT_STREQ("Huge!", buffer);
    EXPECT_FALSE(params.value_to_text(plugin.record(), 7, 0.5, buffer, sizeof buffer));
    EXPECT_FALSE(params.value_to_text(plugin.record(), 0, 0.5, nullptr, sizeof buffer));
}

// text -> value -> text gives the text back for every display text (the
// display cuts digits off, so the value is the smallest float not below
// the number); numbers are clamped, anything else refused.
TEST(Parameters, TextToValueGivesBackTheTextShown)
{
    Plugin plugin(false);
    const clap_plugin_params& params = plugin.params();
    // A fixed seed, so that a failing value comes up again on the next run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values = {0.109211, 0.7, 0.0, 1.0, 1e-7, 0.3};
    for (int i = 0; i < 3000; ++i) {
        values.push_back(unit(random));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        // Takes the parameters in turn, so each of the seven gets over 400 of the 3006 values.
        const auto id = static_cast<std::uint32_t>(i % 7);
        const std::string shown = plugin.text(id, v);
        double parsed = -1.0;
        ASSERT_TRUE(params.text_to_value(plugin.record(), id, shown.c_str(), &parsed)) << shown;
        // The parsed value is already a float, so storing it as one cannot round it to a neighbour
        // with another text.
        EXPECT_EQ(parsed, static_cast<double>(static_cast<float>(parsed))) << shown;
        // The texts are compared, not the values: 0.7 is shown as 0.699999, which parses to a
        // float slightly below the original but shows the same.
        ASSERT_EQ(shown, plugin.text(id, parsed)) << v;
    }
    // "2" and "-1" are clamped to the ends of the range. "1e-1" gives the smallest float not below
    // 0.1, about 0.1000000015, hence the hexadecimal literal. "0,5" must be refused as a whole,
    // not read as 0 up to the comma.
    struct Case {
        const char* text;
        bool parses;
        double value;
    } cases[] = {{"2", true, 1.0},      {"-1", true, 0.0},  {" 0.5 ", true, 0.5},
                 {"1e-1", true, double{0x1.99999ap-4f}},   {"nan", false, 0.0},
                 {"", false, 0.0},      {"0,5", false, 0.0}, {"Huge!", false, 0.0}};
    for (const Case& c : cases) {
        double value = 0.75;
        EXPECT_EQ(c.parses, params.text_to_value(plugin.record(), 3, c.text, &value)) << c.text;
        // A refused text must leave the 0.75 set beforehand.
        EXPECT_EQ(c.parses ? c.value : 0.75, value) << c.text;
    }
    double value = 0.75;
    EXPECT_FALSE(params.text_to_value(plugin.record(), 7, "0.5", &value));
    EXPECT_FALSE(params.text_to_value(plugin.record(), 0, nullptr, &value));
    EXPECT_FALSE(params.text_to_value(plugin.record(), 0, "0.5", nullptr));
    EXPECT_EQ(0.75, value);
}
