// lumpet-lv2-describe: writes the bundle's description files (manifest.ttl,
// and for each plug-in of the table its ports' and its presets' file) from
// the plug-in and parameter tables, the presets table and the version, so
// that nothing a host reads is kept by hand beside them. With a UI binary,
// each plug-in's UI is described too.
// Usage: lumpet-lv2-describe BUNDLE-FOLDER BINARY-NAME [UI-BINARY-NAME]
#include <cstdio>
#include <cstdint>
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
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        if (!isPlainText(plugin.uri) || !isPlainText(plugin.ui) || !isPlainText(plugin.name) ||
            !isPlainText(plugin.description) || !isPlainText(plugin.presets)) {
            return false;
        }
        for (std::uint32_t i = 0; i < plugin.numPorts; ++i) {
            if (!isSymbol(plugin.ports[i].symbol) || !isPlainText(plugin.ports[i].name)) {
                return false;
            }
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

std::string uri(const Lv2Plugin& plugin, const std::string& fragment = "")
{
    return "<" + std::string(plugin.uri) + (fragment.empty() ? "" : "#" + fragment) + ">";
}

std::string presetUri(const Lv2Plugin& plugin, const Preset& preset)
{
    return uri(plugin, std::string("preset-") + preset.id);
}

const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg:   <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string uiUri(const Lv2Plugin& plugin)
{
    return std::string("<") + plugin.ui + ">";
}

// The stereo group of an audio port's role: its fragment, and what it is.
struct Group {
    const char* fragment;
    const char* label;
    const char* direction;
    const char* relation;  // to the input group, if any
};

Group groupOf(PortRole role)
{
    switch (role) {
    case PortRole::Input:
        return {"in", "Input", "pg:InputGroup", nullptr};
    case PortRole::Output:
        return {"out", "Output", "pg:OutputGroup", "pg:source"};
    case PortRole::Key:
        return {"key", "Key", "pg:InputGroup", "pg:sideChainOf"};
    case PortRole::Control:
    case PortRole::Meter:
        break;
    }
    return {nullptr, nullptr, nullptr, nullptr};
}

std::string manifest(const std::string& binary, const std::string& uiBinary)
{
    std::string t = kPrefixes;
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        t += uri(plugin) + "\n    a lv2:Plugin ;\n    lv2:binary <" + binary +
             "> ;\n    rdfs:seeAlso <" + plugin.description + "> .\n";
        if (!uiBinary.empty()) {
            t += "\n" + uiUri(plugin) + "\n    a ui:X11UI ;\n    ui:binary <" + uiBinary +
                 "> ;\n    rdfs:seeAlso <" + plugin.description + "> .\n";
        }
        for (const Preset& preset : kPresetTable) {
            t += "\n" + presetUri(plugin, preset) + "\n    a pset:Preset ;\n    lv2:appliesTo " +
                 uri(plugin) + " ;\n    rdfs:seeAlso <" + plugin.presets + "> .\n";
        }
        if (&plugin != &kLv2Plugins[kNumLv2Plugins - 1]) {
            t += "\n";
        }
    }
    return t;
}

std::string audioPort(const Lv2Plugin& plugin, std::uint32_t index)
{
    const PortInfo& port = plugin.ports[index];
    std::string t = std::string("        a lv2:AudioPort , ") +
                    (port.role == PortRole::Output ? "lv2:OutputPort" : "lv2:InputPort") + " ;\n";
    t += "        lv2:index " + std::to_string(index) + " ;\n";
    t += std::string("        lv2:symbol \"") + port.symbol + "\" ;\n";
    t += std::string("        lv2:name \"") + port.name + "\" ;\n";
    if (port.role == PortRole::Key) {
        // Hosts find the key by these, not by its index; left unconnected it is a silent key.
        t += "        lv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n";
    }
    t += "        pg:group " + uri(plugin, groupOf(port.role).fragment) + " ;\n";
    t += std::string("        lv2:designation ") + (port.slot == 1 ? "pg:right" : "pg:left") +
         "\n    ]";
    return t;
}

std::string controlPort(std::uint32_t index, const ParameterInfo& info)
{
    std::string t = "        a lv2:ControlPort , lv2:InputPort ;\n";
    t += "        lv2:index " + std::to_string(index) + " ;\n";
    t += std::string("        lv2:symbol \"") + info.symbol + "\" ;\n";
    t += std::string("        lv2:name \"") + info.name + "\" ;\n";
    t += "        lv2:default " + number(info.defaultValue) + " ;\n";
    t += "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0\n    ]";
    return t;
}

// A meter output: written by the plug-in, and optional to connect, as every
// port added under a URI that hosts already know must be.
std::string meterPort(std::uint32_t index, const PortInfo& port)
{
    std::string t = "        a lv2:ControlPort , lv2:OutputPort ;\n";
    t += "        lv2:index " + std::to_string(index) + " ;\n";
    t += std::string("        lv2:symbol \"") + port.symbol + "\" ;\n";
    t += std::string("        lv2:name \"") + port.name + "\" ;\n";
    t += "        lv2:portProperty lv2:connectionOptional\n    ]";
    return t;
}

// The UI: the view embedded in the host's window (ui:parent), ticked by the
// host's idle calls, sized by itself; it hears the controls and the meter
// outputs and writes the controls, and needs nothing else of the host.
std::string uiDescription(const Lv2Plugin& plugin)
{
    std::string t = uiUri(plugin) +
                    "\n    a ui:X11UI ;\n"
                    "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
                    "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , urid:map ,"
                    " opts:options ;\n"
                    "    lv2:extensionData ui:idleInterface , opts:interface ;\n"
                    "    opts:supportedOption ui:scaleFactor ;\n"
                    "    ui:portNotification";
    const char* separator = " [\n";
    for (std::uint32_t i = 0; i < plugin.numPorts; ++i) {
        if (plugin.ports[i].role != PortRole::Meter) {
            continue;
        }
        t += separator;
        t += "        ui:plugin " + uri(plugin) + " ;\n";
        t += std::string("        lv2:symbol \"") + plugin.ports[i].symbol + "\" ;\n";
        t += "        ui:protocol ui:floatProtocol\n    ]";
        separator = " , [\n";
    }
    return t + " .\n";
}

std::string port(const Lv2Plugin& plugin, std::uint32_t index)
{
    const PortInfo& port = plugin.ports[index];
    switch (port.role) {
    case PortRole::Input:
    case PortRole::Output:
    case PortRole::Key:
        return audioPort(plugin, index);
    case PortRole::Control:
        return controlPort(index, kParameterTable[port.slot]);
    case PortRole::Meter:
        return meterPort(index, port);
    }
    return "";
}

std::string description(const Lv2Plugin& plugin, bool withUi)
{
    std::string t = kPrefixes;
    for (const PortRole role : {PortRole::Input, PortRole::Output, PortRole::Key}) {
        if (countRole(plugin, role) == 0) {
            continue;
        }
        const Group group = groupOf(role);
        t += uri(plugin, group.fragment) + "\n    a pg:StereoGroup , " + group.direction +
             " ;\n    lv2:symbol \"" + group.fragment + "\" ;\n    rdfs:label \"" + group.label +
             "\"";
        if (group.relation != nullptr) {
            t += std::string(" ;\n    ") + group.relation + " " + uri(plugin, "in");
        }
        t += " .\n\n";
    }
    t += uri(plugin) +
         "\n    a lv2:Plugin , lv2:FilterPlugin , doap:Project ;\n"
         "    doap:name \"" + plugin.name + "\" ;\n"
         "    doap:license <http://opensource.org/licenses/mit> ;\n"
         "    doap:maintainer [\n        foaf:name \"hollowmere\"\n    ] ;\n"
         "    lv2:minorVersion " + std::to_string(kLv2MinorVersion) + " ;\n"
         "    lv2:microVersion " + std::to_string(kLv2MicroVersion) + " ;\n"
         "    lv2:optionalFeature lv2:hardRTCapable ;\n"
         "    pg:mainInput " + uri(plugin, "in") + " ;\n"
         "    pg:mainOutput " + uri(plugin, "out") + " ;\n" +
         (withUi ? "    ui:ui " + uiUri(plugin) + " ;\n" : std::string()) +
         "    lv2:port";
    const char* separator = " [\n";
    for (std::uint32_t index = 0; index < plugin.numPorts; ++index) {
        t += separator;
        t += port(plugin, index);
        separator = " , [\n";
    }
    t += " .\n";
    if (withUi) {
        t += "\n" + uiDescription(plugin);
    }
    return t;
}

std::string presets(const Lv2Plugin& plugin)
{
    std::string t = kPrefixes;
    for (const Preset& preset : kPresetTable) {
        t += presetUri(plugin, preset) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(plugin) +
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
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: lumpet-lv2-describe BUNDLE-FOLDER BINARY-NAME [UI-BINARY-NAME]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::string uiBinary = argc == 4 ? argv[3] : "";
    bool ok = write(folder + "manifest.ttl", manifest(argv[2], uiBinary));
    for (const Lv2Plugin& plugin : kLv2Plugins) {
        ok = ok && write(folder + plugin.description, description(plugin, !uiBinary.empty())) &&
             write(folder + plugin.presets, presets(plugin));
    }
    return ok ? 0 : 1;
}
