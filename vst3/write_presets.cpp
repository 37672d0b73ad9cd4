// lumpet-vst3-presets: writes the factory presets as .vstpreset files, one
// per preset for each class of the module (Lumpet, Lumpet Key), from the
// preset and class tables, so that nothing a host reads is kept by hand.
// Hosts name a preset after its file and find it in a folder named after
// the class's vendor and name: FOLDER/hollowmere/Lumpet/Reverse Sweep.vstpreset,
// FOLDER/hollowmere/Lumpet Key/Reverse Sweep.vstpreset.
// Usage: lumpet-vst3-presets FOLDER
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "params/chunk.h"
#include "params/presets.h"
#include "vst3/identity.h"

namespace {

// The ID as its four words in 32 upper-case hex digits, as preset files
// (and hosts) write it on every platform: the bytes in word order, the
// first two words taken back from the COM layout where that is the
// platform's.
std::string classIdText(const vst3::Uid& id)
{
    const unsigned char* b = id.bytes;
    const unsigned char com[16] = {b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                                   b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
    const unsigned char* words = vst3::kComLayout ? com : b;
    std::string text;
    for (int i = 0; i < 16; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(words[i]));
        text += two;
    }
    return text;
}

// Names that need no escape in the XML meta information and are file
// names on every platform (hosts replace \ * ? / : < > | in folder names).
constexpr bool isFileAndXmlSafe(std::string_view text)
{
    for (const char c : text) {
        if (c < ' ' || c > '~' || std::string_view("\\*?/:<>|\"&'").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return !text.empty() && text.back() != ' ' && text.back() != '.';
}

constexpr bool namesAreSafe()
{
    for (const Preset& preset : kPresetTable) {
        if (!isFileAndXmlSafe(preset.name)) {
            return false;
        }
    }
    for (const Vst3Class& c : kVst3Classes) {
        if (!isFileAndXmlSafe(c.kind->name)) {
            return false;
        }
    }
    return isFileAndXmlSafe(kVst3Vendor);
}
static_assert(namesAreSafe(), "preset, class and vendor names are file names that need no escape");

void appendInt(std::string& out, std::uint64_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b) {
        out += static_cast<char>(value >> (8 * b));  // little-endian, as the format has it
    }
}

std::string metaInfo(const Vst3Class& c, const Preset& preset)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n";
    const char* const attributes[][2] = {{"MediaType", "VstPreset"},
                                         {"PlugInName", c.kind->name},
                                         {"PlugInCategory", kVst3SubCategories},
                                         {"Name", preset.name}};
    for (const auto& attribute : attributes) {
        xml += std::string("\t<Attr id=\"") + attribute[0] + "\" value=\"" + attribute[1] +
               "\" type=\"string\"/>\n";
    }
    return xml + "</MetaInfo>\n";
}

// The file: header (the format's tag and version, the class ID as 32 hex
// digits, the chunk list's offset), the chunks back to back, the list last.
// Comp is the component's state, the 28-byte chunk; Cont the controller's,
// which keeps nothing; Info the meta information.
// A host loads a file only into the class it names.
std::string presetFile(const Vst3Class& c, const Preset& preset)
{
    unsigned char state[kChunkSize];
    saveChunk(preset.values, state);
    const std::string chunks[][2] = {{"Comp", std::string(state, state + kChunkSize)},
                                     {"Cont", ""},
                                     {"Info", metaInfo(c, preset)}};
    std::string file = "VST3";
    appendInt(file, 1, 4);
    file += classIdText(c.id);
    const std::size_t listOffsetAt = file.size();
    appendInt(file, 0, 8);  // patched below
    std::string list = "List";
    appendInt(list, sizeof chunks / sizeof chunks[0], 4);
    for (const auto& chunk : chunks) {
        list += chunk[0];
        appendInt(list, file.size(), 8);
        appendInt(list, chunk[1].size(), 8);
        file += chunk[1];
    }
    std::string offset;
    appendInt(offset, file.size(), 8);
    file.replace(listOffsetAt, 8, offset);
    return file + list;
}

bool write(const std::filesystem::path& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const Vst3Class& c : kVst3Classes) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / kVst3Vendor / c.kind->name;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        for (const Preset& preset : kPresetTable) {
            const std::filesystem::path path = folder / (std::string(preset.name) + ".vstpreset");
            if (error || !write(path, presetFile(c, preset))) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.string().c_str());
                return 1;
            }
        }
    }
    return 0;
}
