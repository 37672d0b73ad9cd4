// lumpet-render: runs a stereo VST 2.4 effect over audio files, as a host does.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "params/presets.h"
#include "render/batch.h"
#include "render/demo.h"
#include "render/failure.h"
#include "render/options.h"
#include "render/pendingfile.h"
#include "render/plugin.h"
#include "render/render.h"
#include "render/stop.h"

namespace {

constexpr VstInt32 kLumpetID = 0x6C756D70;  // 'lump'

// Takes the bytes from the highest down, so 0x6C756D70 reads as 'l', 'u', 'm', 'p'. A byte outside
// printable ASCII becomes '?', which keeps control characters off the terminal.
std::string fourCharacters(VstInt32 id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

void printListing(Plugin& plugin)
{
    const AEffect& record = plugin.record();
    std::printf("%s: %s by %s, version %ld, id '%s'\n", plugin.path().c_str(),
                plugin.text(effGetEffectName).c_str(), plugin.text(effGetVendorString).c_str(),
                static_cast<long>(plugin.dispatch(effGetVendorVersion)),
                fourCharacters(record.uniqueID).c_str());
    std::printf("%d inputs, %d outputs, %d programs, %d parameters, 64-bit path: %s, "
                "state chunk: %s\n",
                record.numInputs, record.numOutputs, record.numPrograms, record.numParams,
                plugin.hasDoublePath() ? "yes" : "no",
                (record.flags & effFlagsProgramChunks) != 0 ? "yes" : "no");
    // The label is fetched first because the space before it is printed only when there is one.
    for (int index = 0; index < plugin.parameterCount(); ++index) {
        const std::string label = plugin.text(effGetParamLabel, index);
        std::printf("%3d  %-8s  %-9.6f  %s%s%s\n", index,
                    plugin.text(effGetParamName, index).c_str(), plugin.parameter(index),
                    plugin.text(effGetParamDisplay, index).c_str(), label.empty() ? "" : " ",
                    label.c_str());
    }
}

void printPresets()
{
    std::printf("presets (--preset NAME or ID):\n");
    for (const Preset& preset : kPresetTable) {
        std::printf("  %-14s %-14s", preset.name, preset.id);
        for (const ParameterInfo& info : kParameterTable) {
            // `info.field` is a pointer to member, so the parameter table alone decides which
            // values are printed and in what order.
            std::printf(" %s %g", info.symbol, static_cast<double>(preset.values.*info.field));
        }
        std::printf("\n");
    }
}

std::vector<unsigned char> readStateFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    }
    // istreambuf_iterator reads raw characters, so bytes that look like white space are kept, as a
    // binary chunk needs. An empty file gives an empty vector.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
}

// A fresh instance set up as the command line says. The effect may seed its
// noise from rand() as it is made: the generator starts where a fresh
// process has it, so every instance is the one a single-file run would make.
std::unique_ptr<Plugin> makeInstance(const Options& options, const std::string& path,
                                     const std::vector<unsigned char>& state)
{
    std::srand(1);
    auto plugin = std::make_unique<Plugin>(path);
    // Four layers are applied from the most general to the most particular: state chunk, demo
    // settings, preset, then each --set. The order decides who wins: with --preset vowel --set
    // MoveFrq=0.8 the preset writes MoveFrq first and 0.8 replaces it.
    if (!options.loadState.empty()) {
        plugin->loadState(state, options.loadState);
    }
    const bool isLumpet = plugin->record().uniqueID == kLumpetID;
    if (!options.demo.empty() && isLumpet) {
        for (const DemoSetting& setting : lumpetDemoSettings()) {
            plugin->setParameter(plugin->findParameter(setting.name), setting.value);
        }
    }
    if (options.preset != nullptr) {
        if (!isLumpet) {
            // Only a loaded plug-in can tell its ID, so this is found out here and not while
            // parsing; as a plain Failure it exits with 1, not 2.
            throw Failure(std::string("the preset '") + options.preset->name + "' is Lumpet's, and " +
                          plugin->path() + " is another effect");
        }
        for (const ParameterInfo& info : kParameterTable) {
            plugin->setParameter(plugin->findParameter(info.name), options.preset->values.*info.field);
        }
    }
    for (const Setting& setting : options.settings) {
        plugin->setParameter(plugin->findParameter(setting.name), setting.value);
    }
    return plugin;
}

// The exit status: 0 if everything asked for was done, 1 if a file failed.
int run(const Options& options)
{
    stopRendersOnSignals();
    // Refusals come before any work: nothing is loaded, read or written yet.
    const std::vector<RenderJob> jobs = planJobs(options);
    const std::string path = options.plugin.empty() ? findDefaultPlugin() : options.plugin;
    // Read once and then shared by every instance, so all of them start from the same bytes.
    const std::vector<unsigned char> state =
        options.loadState.empty() ? std::vector<unsigned char>() : readStateFile(options.loadState);
    // Made even when nothing will be rendered, since the listing and the saved state come from it.
    // A bad plug-in path or a preset for another effect therefore stops the run before any output
    // is written.
    std::unique_ptr<Plugin> first = makeInstance(options, path, state);
    if (options.list) {
        printListing(*first);
        if (first->record().uniqueID == kLumpetID) {
            printPresets();
        }
    }
    // The state is taken after makeInstance has applied the command line, so the saved chunk is
    // asked for with those settings in place.
    if (!options.saveState.empty()) {
        const std::vector<unsigned char> saved = first->state();
        writeWholeFile(options.saveState, saved.data(), saved.size());
    }
    if (!options.demo.empty()) {
        runDemo(*first, options.demo, commonJob(options));
        return 0;
    }
    // Reached with --list or --save-state alone, which parseOptions lets through without files.
    if (jobs.empty()) {
        return 0;
    }
    // Waits until the plug-in is loaded and set up, so a failure there leaves no new folder
    // behind.
    if (!options.outDir.empty()) {
        makeFolder(options.outDir);
    }
    // `first` is given away here and must not be used afterwards. The lambda holds references to
    // `options`, `path` and `state`, which live until this function returns, so it must not be
    // kept beyond the call.
    const bool written = renderAll(jobs, workerCount(options), std::move(first),
                                   [&] { return makeInstance(options, path, state); });
    return written ? 0 : 1;
}

}  // namespace

// Exit statuses as --help states them: 0 done, 1 the work failed, 2 a command
// line that cannot be run.
int main(int argc, char** argv)
{
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(usageText(), stdout);
            return 0;
        }
        if (options.version) {
            std::printf("%s\n", versionText().c_str());
            return 0;
        }
        return run(options);
    } catch (const UsageFailure& failure) {
        // The handlers go from the most derived type to the least: UsageFailure is also a Failure,
        // and a handler for Failure placed first would turn its status 2 into 1. The last one
        // catches what the standard library throws, such as bad_alloc.
        std::fprintf(stderr, "lumpet-render: %s (see lumpet-render --help)\n", failure.what());
        return 2;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "lumpet-render: %s\n", failure.what());
        return 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lumpet-render: %s\n", failure.what());
        return 1;
    }
}
