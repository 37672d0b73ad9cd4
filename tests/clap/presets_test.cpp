// The factory presets as a CLAP host finds and loads them: the
// preset-discovery factory crawled as a host crawls it (twice in one
// process: the same answer), then each preset loaded into an instance
// through clap.preset-load/2, against the preset table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "clap/interface/gui.h"
#include "clap/interface/presets.h"
#include "params/presets.h"
#include "tests/clap/clap_host.h"

namespace {

using claphost::Plugin;

// One preset as the provider described it. Equality takes in the order of the plug-in ids, so
// comparing two vectors of Found checks the order of the presets and of their plug-ins in one go.
struct Found {
    std::string name, key;
    std::vector<std::string> plugins;  // "abi:id"
    // Holds until setFlags overwrites it, so a preset whose flags were never declared differs from
    // the expected record instead of passing on a zero.
    std::uint32_t flags = 0xdead;
    bool operator==(const Found& o) const
    {
        return name == o.name && key == o.key && plugins == o.plugins && flags == o.flags;
    }
};

// The host's indexer and receiver, recording what the provider declares
// and describes; every call outside init or get_metadata is a fault.
struct Crawler {
    bool inInit = false, inMetadata = false;
    // Counts declarations made outside init, presets begun outside get_metadata, and plug-in ids
    // or flags given while no accepted preset is open. The callbacks only count, and the tests
    // compare the total with 0 afterwards.
    int misplacedCalls = 0, errors = 0;
    // Negative means the crawl is never stopped. beginPreset also uses the field as a latch,
    // raising it to 1000 once it has refused.
    int stopAfter = -1;  // begin_preset answers false from this preset on
    std::vector<clap_preset_discovery_location> locations;
    std::vector<Found> presets;

    // The callbacks are plain C function pointers, so each finds its Crawler through the data
    // pointer in the record it is handed.
    static Crawler& of(const clap_preset_discovery_indexer* i) { return *static_cast<Crawler*>(i->indexer_data); }
    static Crawler& of(const clap_preset_discovery_metadata_receiver* r)
    {
        return *static_cast<Crawler*>(r->receiver_data);
    }
    static bool declareFiletype(const clap_preset_discovery_indexer* i, const clap_preset_discovery_filetype*)
    {
        // The negated flag adds one for a call outside init and nothing for a call inside it.
        of(i).misplacedCalls += !of(i).inInit;
        return true;
    }
    static bool declareLocation(const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* l)
    {
        Crawler& c = of(i);
        c.misplacedCalls += !c.inInit;
        c.locations.push_back(*l);
        // A plug-in location is accepted only with a null path, any other kind whatever its path.
        // It has been recorded by now, so the test sees a refused location as well.
        return l->kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || l->location == nullptr;  // as the validator
    }
    static bool declareSoundpack(const clap_preset_discovery_indexer* i, const clap_preset_discovery_soundpack*)
    {
        of(i).misplacedCalls += !of(i).inInit;
        return true;
    }
    static const void* indexerExtension(const clap_preset_discovery_indexer*, const char*) { return nullptr; }

    static void onError(const clap_preset_discovery_metadata_receiver* r, std::int32_t, const char* message)
    {
        ++of(r).errors;
        EXPECT_NE(nullptr, message);
    }
    static bool beginPreset(const clap_preset_discovery_metadata_receiver* r, const char* name, const char* key)
    {
        Crawler& c = of(r);
        c.misplacedCalls += !c.inMetadata;
        // With stopAfter at 2, the first two calls find 0 and 1 presets and are recorded; the
        // third finds 2 and is answered false.
        if (c.stopAfter >= 0 && static_cast<int>(c.presets.size()) >= c.stopAfter) {
            // A begin_preset after the refusal finds 2 below 1000 and is recorded, so the preset
            // count becomes 3 and gives the provider away. Ids and flags sent after the refusal
            // are recognised by the 1000 itself.
            c.stopAfter = 1000;  // any further call is then counted too
            return false;
        }
        // A null name or key is stored as readable text, because a std::string must not be built
        // from a null pointer. The plug-in list starts empty and flags keeps its marker value.
        c.presets.push_back({name != nullptr ? name : "(null)", key != nullptr ? key : "(null)", {}});
        return true;
    }
    static void addPluginId(const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id)
    {
        Crawler& c = of(r);
        // With no preset begun there is no back() to write to, and after a refusal back() would be
        // the preset before the refused one.
        if (c.presets.empty() || c.stopAfter == 1000) {
            ++c.misplacedCalls;
            return;
        }
        // The same "abi:id" form that pluginIds builds, appended in call order so that the two
        // lists can be compared directly.
        c.presets.back().plugins.push_back(std::string(id->abi) + ":" + id->id);
    }
    static void setFlags(const clap_preset_discovery_metadata_receiver* r, std::uint32_t flags)
    {
        Crawler& c = of(r);
        if (c.presets.empty() || c.stopAfter == 1000) {
            ++c.misplacedCalls;
            return;
        }
        c.presets.back().flags = flags;
    }
    // Fills every receiver slot that takes a single string; what arrives there is not part of the
    // comparison.
    static void text(const clap_preset_discovery_metadata_receiver*, const char*) {}
    static void times(const clap_preset_discovery_metadata_receiver*, std::uint64_t, std::uint64_t) {}
    static void extra(const clap_preset_discovery_metadata_receiver*, const char*, const char*) {}

    // Both records carry this, so they serve only the object they were built in: a copied
    // Crawler's records would still write to the original.
    clap_preset_discovery_indexer indexer{kClapVersion, "Lumpet tests", "hollowmere", "", "1", this,
                                          declareFiletype, declareLocation, declareSoundpack, indexerExtension};
    clap_preset_discovery_metadata_receiver receiver{this, onError, beginPreset, addPluginId, text, setFlags,
                                                     text, text, times, text, extra};
};

// Returns a reference, so a missing factory cannot be passed on as null: the failure is recorded
// first, then the process ends.
const clap_preset_discovery_factory& discovery()
{
    const void* found = claphost::entry().get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
    if (found == nullptr) {
        ADD_FAILURE() << "no " << CLAP_PRESET_DISCOVERY_FACTORY_ID;
        std::abort();
    }
    return *static_cast<const clap_preset_discovery_factory*>(found);
}

// One crawl as a host makes it: every provider created, initialised, asked
// for every location it declared, destroyed.
Crawler crawl(int stopAfter = -1)
{
    Crawler crawler;
    crawler.stopAfter = stopAfter;
    const clap_preset_discovery_factory& factory = discovery();
    EXPECT_EQ(1u, factory.count(&factory));
    // Index 1 is one past the only provider and must answer null.
    EXPECT_EQ(nullptr, factory.get_descriptor(&factory, 1));
    const clap_preset_discovery_provider_descriptor* d = factory.get_descriptor(&factory, 0);
    EXPECT_NE(nullptr, d);
    // gtest's ASSERT macros need a function returning void, so this one checks with EXPECT and
    // returns early by hand before the null pointer is used.
    if (d == nullptr) {
        return crawler;
    }
    EXPECT_GE(d->clap_version.major, 1u);
    EXPECT_TRUE(d->id != nullptr && d->id[0] != '\0' && d->name != nullptr && d->name[0] != '\0');
    // A plug-in's id is not a provider's id, so create must answer null for it.
    EXPECT_EQ(nullptr, factory.create(&factory, &crawler.indexer, "com.hollowmere.lumpet"));
    const clap_preset_discovery_provider* provider = factory.create(&factory, &crawler.indexer, d->id);
    EXPECT_NE(nullptr, provider);
    if (provider == nullptr) {
        return crawler;
    }
    EXPECT_EQ(d, provider->desc);
    // The two flags bracket the provider's calls: declarations count as misplaced unless inInit is
    // set, begin_preset unless inMetadata is.
    crawler.inInit = true;
    EXPECT_TRUE(provider->init(provider));
    crawler.inInit = false;
    crawler.inMetadata = true;
    // Walks a copy, since a location declared wrongly during get_metadata would grow the crawler's
    // own vector and invalidate the iteration. The misplaced call is still counted.
    for (const clap_preset_discovery_location& location : std::vector(crawler.locations)) {
        // True is expected even when the receiver stopped the listing: being told to stop is not a
        // failure.
        EXPECT_TRUE(provider->get_metadata(provider, location.kind, location.location, &crawler.receiver));
    }
    crawler.inMetadata = false;
    provider->destroy(provider);
    return crawler;
}

// Every plug-in of the file, as the factory lists them.
std::vector<std::string> pluginIds()
{
    std::vector<std::string> ids;
    const clap_plugin_factory& f = claphost::factory();
    for (std::uint32_t i = 0; i < f.get_plugin_count(&f); ++i) {
        ids.push_back(std::string("clap:") + f.get_plugin_descriptor(&f, i)->id);
    }
    return ids;
}

// A host that offers clap.params and clap.preset-load/2 and records what it is told.
struct LoadHost {
    int rescans = 0, loaded = 0, errors = 0;
    // Flags are gathered with OR over all rescans, so a final value equal to
    // CLAP_PARAM_RESCAN_VALUES proves that no call asked for anything more.
    std::uint32_t rescanFlags = 0;
    std::string lastKey;

    static LoadHost& of(const clap_host* h) { return *static_cast<LoadHost*>(h->host_data); }
    // Hands out pointers into the LoadHost itself, so the host must outlive the plug-in. The tests
    // declare it first, and locals are destroyed in reverse order.
    static const void* extension(const clap_host* h, const char* id)
    {
        if (std::strcmp(id, "clap.params") == 0) {
            return &of(h).params;
        }
        return std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 ? &of(h).presetLoad : nullptr;
    }
    static void request(const clap_host*) {}
    static void rescan(const clap_host* h, std::uint32_t flags)
    {
        ++of(h).rescans;
        of(h).rescanFlags |= flags;
    }
    static void clear(const clap_host*, std::uint32_t, std::uint32_t) {}
    static void onError(const clap_host* h, std::uint32_t, const char*, const char* key, std::int32_t,
                        const char* message)
    {
        ++of(h).errors;
        of(h).lastKey = key != nullptr ? key : "(null)";
        EXPECT_NE(nullptr, message);
    }
    static void onLoaded(const clap_host* h, std::uint32_t kind, const char* location, const char* key)
    {
        ++of(h).loaded;
        of(h).lastKey = key;
        EXPECT_EQ(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, kind);
        EXPECT_EQ(nullptr, location);
    }

    clap_host_params params{rescan, clear, request};
    clap_host_preset_load presetLoad{onError, onLoaded};
    clap_host record{kClapVersion, this, "Lumpet preset tests", "hollowmere", "", "1",
                     extension, request, request, request};
};

// Parameter ids run from 0 to kNumParameters - 1, so the result is a full snapshot to compare
// before and after the refused loads.
std::vector<double> valuesOf(Plugin& plugin)
{
    std::vector<double> values;
    for (std::uint32_t id = 0; id < kNumParameters; ++id) {
        values.push_back(plugin.value(id));
    }
    return values;
}

}  // namespace

// Twice in one process, the same five presets in the table's order: named,
// keyed by their stable ids, for every plug-in of the file, factory content,
// in one location inside the plug-in file.
TEST(Presets, DiscoveryListsTheTableAlikeOnEveryCrawl)
{
    const Crawler first = crawl();
    const Crawler second = crawl();
    for (const Crawler* c : {&first, &second}) {
        EXPECT_EQ(0, c->misplacedCalls);
        EXPECT_EQ(0, c->errors);
        ASSERT_EQ(1u, c->locations.size());
        const clap_preset_discovery_location& l = c->locations[0];
        EXPECT_EQ(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, l.kind);
        EXPECT_EQ(nullptr, l.location);
        EXPECT_EQ(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, l.flags);
        EXPECT_TRUE(l.name != nullptr && l.name[0] != '\0');
    }
    std::vector<Found> expected;
    for (const Preset& preset : kPresetTable) {
        expected.push_back({preset.name, preset.id, pluginIds(), CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT});
    }
    EXPECT_EQ(expected, first.presets);
    EXPECT_EQ(expected, second.presets);
    // The comparisons above only hold the provider to the plug-in factory, and both could be wrong
    // alike. The literal ids pin the factory's own list and order.
    EXPECT_EQ((std::vector<std::string>{"clap:com.hollowmere.lumpet", "clap:com.hollowmere.lumpet-key"}),
              pluginIds());
}

// A host that says stop gets no more presets; a location that is not the
// plug-in's own is refused through on_error.
TEST(Presets, DiscoveryStopsWhenAskedAndRefusesOtherLocations)
{
    const Crawler stopped = crawl(2);
    EXPECT_EQ(2u, stopped.presets.size());
    EXPECT_EQ(0, stopped.misplacedCalls);

    Crawler crawler;
    const clap_preset_discovery_factory& factory = discovery();
    const clap_preset_discovery_provider* provider =
        factory.create(&factory, &crawler.indexer, factory.get_descriptor(&factory, 0)->id);
    ASSERT_NE(nullptr, provider);
    crawler.inInit = true;
    ASSERT_TRUE(provider->init(provider));
    crawler.inMetadata = true;
    const struct {
        std::uint32_t kind;
        const char* location;
    } others[] = {{CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/Touch.clap-preset"},
                  {CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr},
                  {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/usr/lib/clap/Lumpet.clap"},
                  {7, nullptr}};
    for (const auto& other : others) {
        const int before = crawler.errors;
        EXPECT_FALSE(provider->get_metadata(provider, other.kind, other.location, &crawler.receiver));
        EXPECT_EQ(before + 1, crawler.errors);
    }
    EXPECT_TRUE(crawler.presets.empty());
    provider->destroy(provider);
}

// Every key the crawl gave loads into one instance of each plug-in in
// turn, as the validator loads them: the values and the saved state are the
// table's, the host is asked to rescan the values and told the preset
// loaded. Unknown keys, other kinds and locations are refused through
// on_error and change nothing.
static void loadsEachAndNothingElse(const char* id)
{
    LoadHost host;
    // Created inactive: loading a preset must work without activation or any audio having run.
    Plugin plugin(false, 44100.0, id, &host.record);
    const auto* load = static_cast<const clap_plugin_preset_load*>(
        plugin.record()->get_extension(plugin.record(), CLAP_EXT_PRESET_LOAD));
    ASSERT_NE(nullptr, load);
    const Crawler found = crawl();
    // Fatal on a mismatch, because n indexes both the crawled presets and kPresetTable below.
    ASSERT_EQ(static_cast<std::size_t>(kNumPresets), found.presets.size());
    for (std::size_t n = 0; n < found.presets.size(); ++n) {
        const Found& preset = found.presets[n];
        const Preset& table = kPresetTable[n];
        const int rescans = host.rescans, loaded = host.loaded;
        ASSERT_TRUE(load->from_location(plugin.record(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                        preset.key.c_str()))
            << preset.key;
        EXPECT_EQ(rescans + 1, host.rescans);
        EXPECT_EQ(loaded + 1, host.loaded);
        EXPECT_EQ(preset.key, host.lastKey);
        float values[kNumParameters];
        for (const ParameterInfo& info : kParameterTable) {
            // The table's fields are floats and widening to double is exact, so equality needs no
            // tolerance. The loop also fills the array that chunkBytes turns into the expected
            // saved state.
            values[info.index] = table.values.*info.field;
            EXPECT_EQ(static_cast<double>(values[info.index]), plugin.value(info.index)) << table.name;
        }
        EXPECT_EQ(testhost::chunkBytes(values), plugin.save()) << table.name;
    }
    EXPECT_EQ(CLAP_PARAM_RESCAN_VALUES, host.rescanFlags);
    EXPECT_EQ(0, host.errors);

    const std::vector<double> before = valuesOf(plugin);
    const std::vector<unsigned char> saved = plugin.save();
    // The key must match exactly: a trailing space, an empty string and null are all refused, and
    // so is a key that comes with the wrong kind or with a path.
    const struct {
        std::uint32_t kind;
        const char* location;
        const char* key;
    } refused[] = {{CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "no-such-preset"},
                   {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Touch"},  // a name is no key
                   {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "touch "},
                   {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, ""},
                   {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr},
                   {CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/touch", "touch"},
                   {CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, "touch"},
                   {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/usr/lib/clap/Lumpet.clap", "touch"}};
    for (const auto& r : refused) {
        const int errors = host.errors;
        EXPECT_FALSE(load->from_location(plugin.record(), r.kind, r.location, r.key)) << (r.key ? r.key : "null");
        EXPECT_EQ(errors + 1, host.errors) << (r.key ? r.key : "null");
    }
    // Still one per preset from the loop above, so no refused call was also reported as loaded.
    EXPECT_EQ(static_cast<int>(kNumPresets), host.loaded);
    EXPECT_EQ(before, valuesOf(plugin));
    EXPECT_EQ(saved, plugin.save());
}

TEST(Presets, EachLoadsAsTheTableSaysAndNothingElseLoads)
{
    for (const char* id : {claphost::kLumpetId, claphost::kLumpetKeyId}) {
        // Both plug-ins run the same helper, so the trace tells which id a failure belongs to.
        SCOPED_TRACE(id);
        loadsEachAndNothingElse(id);
    }
}

// A loaded preset reaches the audio as any change does: an active
// instance renders what the same values set by events render.
TEST(Presets, ALoadedPresetIsWhatTheAudioRunsWith)
{
    LoadHost host;
    const testhost::Stereo<float> music = claphost::loud(4096, 3);
    const Preset& preset = kPresetTable[1];
    Plugin loaded(true, 44100.0, claphost::kLumpetId, &host.record);
    const auto* load = static_cast<const clap_plugin_preset_load*>(
        loaded.record()->get_extension(loaded.record(), CLAP_EXT_PRESET_LOAD));
    ASSERT_NE(nullptr, load);
    ASSERT_TRUE(load->from_location(loaded.record(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, preset.id));
    Plugin set;
    set.set(preset.values);
    // Bit equality between two instances holds on the 64-bit path with loud input, where the seeds
    // do not reach the result. On the 32-bit path each instance's own dither would set them apart.
    EXPECT_TRUE(claphost::sameBits(loaded.render(music, 512, {}, claphost::allWide),
                                   set.render(music, 512, {}, claphost::allWide)));
}
