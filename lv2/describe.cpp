// lumpet-lv2-describe: writes the bundle's description files (manifest.ttl,
// Lumpet.ttl, presets.ttl) from the parameter table, the presets table and
// the version, so that nothing a host reads is kept by hand beside them.
// Usage: lumpet-lv2-describe BUNDLE-FOLDER BINARY-NAME
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lv2/ports.h"
#include "params/parameters.h"
#include "params/presets.h"
#include "version/version.h"

namespace {

// LV2 reads the URI as the major version: all versions under one URI stay
// compatible, and a new major version is a new plug-in with a new URI.
static_assert(kVersionMajor == 1, "a new major version needs a new plug-in URI");
// Hosts hide a minor version of 0 and odd minor or micro versions as
// development versions: releases map to even, non-zero minors and even micros.
// A port added under the same URI raises the minor version too (and must be
// lv2:connectionOptional): one step per addition, the meter outputs the first.
constexpr int kLv2PortAdditions = 1;
constexpr int kLv2MinorVersion = 2 * (kVersionMinor + kLv2PortAdditions + 1);
constexpr int kLv2MicroVersion = 2 * kVersionPatch;

constexpr bool isSymbol(const char* text)
{
    if (!((*text >= 'a' && *text <= 'z') || (*text >= 'A' && *text <= 'Z') || *text == '_')) {
        return false;
    }
    for (; *text != '\0'; ++text) {
        const char c = *text;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

// Printable ASCII that needs no escape inside a Turtle string or an IRI.
constexpr bool isPlainText(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text < ' ' || *text > '~' || *text == '"' || *text == '\\' || *text == '>') {
            return false;
        }
    }
    return true;
}

constexpr bool tablesAreWritable()
{
    for (const ParameterInfo& info : kParameterTable) {
        if (!isSymbol(info.symbol) || !isPlainText(info.name)) {
            return false;
        }
    }
    for (const AudioPortInfo& port : kAudioPortTable) {
        if (!isSymbol(port.symbol) || !isPlainText(port.name)) {
            return false;
        }
    }
    for (const MeterPortInfo& port : kMeterPortTable) {
        if (!isSymbol(port.symbol) || !isPlainText(port.name)) {
            return false;
        }
    }
    for (const Preset& preset : kPresetTable) {
        if (!isPlainText(preset.name) || !isPlainText(preset.id)) {
            return false;
        }
    }
    return true;
}
static_assert(tablesAreWritable(), "symbols are C identifiers, texts need no escapes");

// The shortest decimal that reads back as the same float, always with a point.
std::string number(float value)
{
    char text[32] = {};
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    std::string result = text;
    if (result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

std::string uri(const std::string& fragment = "")
{
    return "<" + std::string(kLv2PluginUri) + (fragment.empty() ? "" : "#" + fragment) + ">";
}

std::string presetUri(const Preset& preset)
{
    return uri(std::string("preset-") + preset.id);
}

const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pg:   <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

std::string manifest(const std::string& binary)
{
    std::string t = kPrefixes;
    t += uri() + "\n    a lv2:Plugin ;\n    lv2:binary <" + binary +
         "> ;\n    rdfs:seeAlso <Lumpet.ttl> .\n";
    for (const Preset& preset : kPresetTable) {
        t += "\n" + presetUri(preset) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri() +
             " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return t;
}

std::string description()
{
    std::string t = kPrefixes;
    t += uri("in") +
         "\n    a pg:StereoGroup , pg:InputGroup ;\n    lv2:symbol \"in\" ;\n"
         "    rdfs:label \"Input\" .\n\n";
    t += uri("out") +
         "\n    a pg:StereoGroup , pg:OutputGroup ;\n    lv2:symbol \"out\" ;\n"
         "    rdfs:label \"Output\" ;\n    pg:source " + uri("in") + " .\n\n";
    t += uri() +
         "\n    a lv2:Plugin , lv2:FilterPlugin , doap:Project ;\n"
         "    doap:name \"Lumpet\" ;\n"
         "    doap:license <http://opensource.org/licenses/mit> ;\n"
         "    doap:maintainer [\n        foaf:name \"hollowmere\"\n    ] ;\n"
         "    lv2:minorVersion " + std::to_string(kLv2MinorVersion) + " ;\n"
         "    lv2:microVersion " + std::to_string(kLv2MicroVersion) + " ;\n"
         "    lv2:optionalFeature lv2:hardRTCapable ;\n"
         "    pg:mainInput " + uri("in") + " ;\n"
         "    pg:mainOutput " + uri("out") + " ;\n"
         "    lv2:port";
    const char* separator = " [\n";
    for (const AudioPortInfo& port : kAudioPortTable) {
        t += separator;
        t += std::string("        a lv2:AudioPort , ") +
             (port.output ? "lv2:OutputPort" : "lv2:InputPort") + " ;\n";
        t += "        lv2:index " + std::to_string(port.index) + " ;\n";
        t += std::string("        lv2:symbol \"") + port.symbol + "\" ;\n";
        t += std::string("        lv2:name \"") + port.name + "\" ;\n";
        t += "        pg:group " + uri(port.output ? "out" : "in") + " ;\n";
        t += std::string("        lv2:designation ") + (port.right ? "pg:right" : "pg:left") +
             "\n    ]";
        separator = " , [\n";
    }
    for (const ParameterInfo& info : kParameterTable) {
        t += separator;
        t += "        a lv2:ControlPort , lv2:InputPort ;\n";
        t += "        lv2:index " + std::to_string(controlPort(info.index)) + " ;\n";
        t += std::string("        lv2:symbol \"") + info.symbol + "\" ;\n";
        t += std::string("        lv2:name \"") + info.name + "\" ;\n";
        t += "        lv2:default " + number(info.defaultValue) + " ;\n";
        t += "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0\n    ]";
    }
    for (std::uint32_t i = 0; i < kNumMeterPorts; ++i) {
        const MeterPortInfo& port = kMeterPortTable[i];
        t += separator;
        t += "        a lv2:ControlPort , lv2:OutputPort ;\n";
        t += "        lv2:index " + std::to_string(kFirstMeterPort + i) + " ;\n";
        t += std::string("        lv2:symbol \"") + port.symbol + "\" ;\n";
        t += std::string("        lv2:name \"") + port.name + "\" ;\n";
        t += "        lv2:portProperty lv2:connectionOptional\n    ]";
    }
    t += " .\n";
    return t;
}

std::string presets()
{
    std::string t = kPrefixes;
    for (const Preset& preset : kPresetTable) {
        t += presetUri(preset) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri() +
             " ;\n    rdfs:label \"" + preset.name + "\" ;\n    lv2:port";
        const char* separator = " [\n";
        for (const ParameterInfo& info : kParameterTable) {
            t += separator;
            t += std::string("        lv2:symbol \"") + info.symbol + "\" ;\n";
            t += "        pset:value " + number(preset.values.*info.field) + "\n    ]";
            separator = " , [\n";
        }
        t += " .\n\n";
    }
    return t;
}

bool write(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumpet-lv2-describe BUNDLE-FOLDER BINARY-NAME\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = write(folder + "manifest.ttl", manifest(argv[2])) &&
                    write(folder + "Lumpet.ttl", description()) &&
                    write(folder + "presets.ttl", presets());
    return ok ? 0 : 1;
}
