// The factory presets as .vstpreset files, read here as a host reads them
// (the layout as the format defines it, not as the writer has it): one file
// per preset, named after it, naming the component's class, holding the
// table's values as the component's state; loaded as Ardour loads one, it
// gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "params/presets.h"
#include "tests/vst3/vst3_host.h"

namespace {

using namespace vst3host;
using Bytes = std::vector<unsigned char>;

std::uint64_t little(const Bytes& bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int b = size - 1; b >= 0; --b) {
        value = value << 8 | bytes.at(at + b);
    }
    return value;
}

// The file's chunks by id, after checking the header and the list.
struct PresetFile {
    std::string classId;
    std::map<std::string, Bytes> chunks;
};

PresetFile readPresetFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    PresetFile file;
    EXPECT_GE(bytes.size(), 48u) << path;
    if (bytes.size() < 48) {
        return file;
    }
    EXPECT_EQ("VST3", std::string(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(1u, little(bytes, 4, 4));
    file.classId.assign(bytes.begin() + 8, bytes.begin() + 40);
    const std::uint64_t list = little(bytes, 40, 8);
    EXPECT_GE(list, 48u);
    EXPECT_LE(list + 8, bytes.size());
    if (list < 48 || list + 8 > bytes.size()) {
        return file;
    }
    EXPECT_EQ("List", std::string(bytes.begin() + list, bytes.begin() + list + 4));
    const std::uint64_t count = little(bytes, list + 4, 4);
    EXPECT_EQ(list + 8 + 20 * count, bytes.size()) << "the list ends the file";
    for (std::uint64_t n = 0; n < count && list + 8 + 20 * (n + 1) <= bytes.size(); ++n) {
        const std::size_t entry = list + 8 + 20 * n;
        const std::string id(bytes.begin() + entry, bytes.begin() + entry + 4);
        const std::uint64_t offset = little(bytes, entry + 4, 8), size = little(bytes, entry + 12, 8);
        EXPECT_TRUE(offset >= 48 && offset + size <= list) << id << " lies outside the chunk data";
        if (offset >= 48 && offset + size <= list) {
            file.chunks[id] = Bytes(bytes.begin() + offset, bytes.begin() + offset + size);
        }
    }
    return file;
}

std::string hex(const unsigned char (&id)[16])
{
    std::string text;
    for (const unsigned char byte : id) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        text += two;
    }
    return text;
}

// Each class with its own folder of the same presets, named after it, its
// files naming it.
struct PresetClass {
    const char* folder;
    const unsigned char (&id)[16];
    bool keyed;
};
const PresetClass kClasses[] = {{"Lumpet", kLumpetClassIdBytes, false},
                                {"Lumpet Key", kLumpetKeyClassIdBytes, true}};

std::filesystem::path presetFolder(const PresetClass& c)
{
    return std::filesystem::path(LUMPET_VST3_PRESETS) / "hollowmere" / c.folder;
}

}  // namespace

// For each class, one file per preset in hollowmere/CLASS, named after the
// preset, and no other; each names the class and holds the table's values.
TEST(Vst3Presets, OneFilePerPresetAndClassHoldingTheTablesValues)
{
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LUMPET_VST3_PRESETS) / "hollowmere")) {
        folders.insert(entry.path().filename().string());
    }
    EXPECT_EQ((std::set<std::string>{"Lumpet", "Lumpet Key"}), folders);
    std::set<std::string> expected;
    for (const Preset& preset : kPresetTable) {
        expected.insert(std::string(preset.name) + ".vstpreset");
    }
    for (const PresetClass& c : kClasses) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(presetFolder(c))) {
            names.insert(entry.path().filename().string());
        }
        EXPECT_EQ(expected, names) << c.folder;

        for (const Preset& preset : kPresetTable) {
            const std::string what = std::string(c.folder) + "/" + preset.name;
            const PresetFile file = readPresetFile(presetFolder(c) / (std::string(preset.name) + ".vstpreset"));
            EXPECT_EQ(hex(c.id), file.classId) << what;  // Linux order: the words' digits
            float values[kNumParameters];
            for (const ::ParameterInfo& info : kParameterTable) {
                values[info.index] = preset.values.*info.field;
            }
            ASSERT_EQ(1u, file.chunks.count("Comp")) << what;
            EXPECT_EQ(testhost::chunkBytes(values), file.chunks.at("Comp")) << what;
            ASSERT_EQ(1u, file.chunks.count("Cont")) << what;
            EXPECT_TRUE(file.chunks.at("Cont").empty());
            ASSERT_EQ(1u, file.chunks.count("Info")) << what;
            const std::string info(file.chunks.at("Info").begin(), file.chunks.at("Info").end());
            EXPECT_NE(std::string::npos, info.find(std::string("<Attr id=\"Name\" value=\"") + preset.name + "\""))
                << info;
        }
    }
}

// Loaded as Ardour loads a file (component setState with Comp, controller
// setComponentState with the same bytes, controller setState with Cont)
// into an instance of the class it names, each gives the table's values, to
// the controller and to the saved state.
TEST(Vst3Presets, EachLoadsAsAHostLoadsIt)
{
    for (const PresetClass& c : kClasses) {
        for (const Preset& preset : kPresetTable) {
            const std::string what = std::string(c.folder) + "/" + preset.name;
            PresetFile file = readPresetFile(presetFolder(c) / (std::string(preset.name) + ".vstpreset"));
            ASSERT_EQ(1u, file.chunks.count("Comp")) << what;
            Plugin plugin(vst3::kSample32, 44100.0, c.keyed);
            ASSERT_NE(plugin.component, nullptr);
            MemoryStream comp, cont;
            comp.bytes = file.chunks["Comp"];
            cont.bytes = file.chunks["Cont"];
            ASSERT_EQ(vst3::kResultOk, plugin.component->setState(&comp)) << what;
            comp.position = 0;
            ASSERT_EQ(vst3::kResultOk, plugin.controller->setComponentState(&comp)) << what;
            ASSERT_EQ(vst3::kResultOk, plugin.controller->setState(&cont)) << what;
            for (const ::ParameterInfo& info : kParameterTable) {
                EXPECT_EQ(static_cast<double>(preset.values.*info.field),
                          plugin.controller->getParamNormalized(info.index))
                    << what << ", " << info.name;
            }
            MemoryStream saved;
            ASSERT_EQ(vst3::kResultOk, plugin.component->getState(&saved));
            EXPECT_EQ(file.chunks["Comp"], saved.bytes) << what;
        }
    }
}
