/*
 * Loads a VST 2.4 effect from a shared library and drives it through the AEffect record its entry
 * point returns. The constructor checks the record and opens the effect; start must come before
 * the blocks given to process, and stop after them. Questions from the effect arrive at
 * hostCallback, which reads the answers that start stores in the instance. findDefaultPlugin
 * searches a list of folders for a library to load.
 */
#include "render/plugin.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "render/failure.h"

namespace {

// Called by the effect on whichever thread it runs on; reads only its own
// instance's answers, which the record's host field points to (none yet while
// the entry point runs).
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/,
                       VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
{
    // Holds the defaults, 44100 and 512, for a question asked before the constructor has set the
    // user field.
    const Plugin::HostAnswers unset;
    const Plugin::HostAnswers& answers = effect != nullptr && effect->user != nullptr
                                             ? *static_cast<const Plugin::HostAnswers*>(effect->user)
                                             : unset;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetSampleRate:
        return answers.sampleRate;
    case audioMasterGetBlockSize:
        return answers.blockSize;
    default:
        return 0;  // no time info, no MIDI, no shell plug-ins
    }
}

// dlsym on a handle also searches the library's dependencies: only a symbol
// the library itself defines is its entry point.
VstEntryProc ownSymbol(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    link_map* ownMap = nullptr;
    link_map* symbolMap = nullptr;
    Dl_info info;
    // Each loaded object has its own link_map, so equal pointers mean the symbol lies in this
    // library. A "main" found in a dependency has another map and gives null.
    if (symbol == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &ownMap) != 0 ||
        dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) == 0 ||
        symbolMap != ownMap) {
        return nullptr;
    }
    return reinterpret_cast<VstEntryProc>(symbol);
}

std::string trimmed(const std::string& text)
{
    // Text of nothing but blanks finds no first character and gives an empty string; " Gain " has
    // first 1 and last 4, so four characters are kept.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

Plugin::Plugin(const std::string& path) : path_(path)
{
    // A bare file name means the file here, not a search of the loader's path.
    const std::string loadable = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a render;
    // RTLD_LOCAL keeps this library's symbols out of the lookups of libraries loaded later.
    library_ = dlopen(loadable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        throw Failure("cannot load " + path + ": " + dlerror());
    }
    VstEntryProc entry = ownSymbol(library_, "VSTPluginMain");
    if (entry == nullptr) {
        entry = ownSymbol(library_, "main");
    }
    if (entry == nullptr) {
        dlclose(library_);
        throw Failure(path + " is not a VST 2.4 plug-in: it has no VSTPluginMain or main");
    }
    effect_ = entry(hostCallback);
    std::string fault;
    if (effect_ == nullptr) {
        fault = path + ": the plug-in made no effect";
    } else if (effect_->magic != kEffectMagic) {
        fault = path + " is not a VST 2.4 plug-in: its entry point gave no effect record";
    }
    // A throwing constructor never reaches the destructor, so each failure unloads the library
    // itself. Here there is no valid record to dispatch through, hence no effClose.
    if (!fault.empty()) {
        dlclose(library_);
        throw Failure(fault);
    }
    if (effect_->numInputs != 2 || effect_->numOutputs != 2) {
        fault = path + ": the effect has " + std::to_string(effect_->numInputs) + " inputs and " +
                std::to_string(effect_->numOutputs) + " outputs; lumpet-render needs 2 and 2";
    } else if ((effect_->flags & effFlagsCanReplacing) == 0) {
        fault = path + ": the effect cannot process replacing";
    }
    if (!fault.empty()) {
        // From here on the effect exists, so it is closed while its code is still loaded.
        dispatch(effClose);
        dlclose(library_);
        throw Failure(fault);
    }
    // Set before effOpen, so that an effect asking while it opens gets this instance's answers.
    // The pointer stays good because a Plugin cannot be copied or moved.
    effect_->user = &answers_;
    dispatch(effOpen);
}

Plugin::~Plugin()
{
    if (running_) {
        stop();
    }
    // Closing runs code inside the library, so it must come before dlclose.
    dispatch(effClose);
    dlclose(library_);
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Plugin::text(VstInt32 opcode, VstInt32 index)
{
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    // Ends the text even if the effect filled all 256 bytes, so at most 255 characters come back.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

int Plugin::findParameter(const std::string& nameOrIndex)
{
    const int count = parameterCount();
    // Digits alone are taken as an index and never compared with the parameter names.
    if (nameOrIndex.find_first_not_of("0123456789") == std::string::npos) {
        const long index = std::strtol(nameOrIndex.c_str(), nullptr, 10);
        // Nine digits at most keep the number within an int, so the cast below loses nothing.
        if (nameOrIndex.size() > 9 || index >= count) {
            throw Failure("no parameter " + nameOrIndex + ": the plug-in has " +
                          std::to_string(count) + ", numbered from 0");
        }
        return static_cast<int>(index);
    }
    std::string names;
    for (int index = 0; index < count; ++index) {
        const std::string name = trimmed(text(effGetParamName, index));
        // Blanks around either name and the case of letters are ignored; if two parameters share a
        // name, the lower index wins.
        if (strcasecmp(name.c_str(), trimmed(nameOrIndex).c_str()) == 0) {
            return index;
        }
        names += (index == 0 ? "" : ", ") + name;
    }
    throw Failure("unknown parameter '" + nameOrIndex + "'; the plug-in has: " + names);
}

std::vector<unsigned char> Plugin::state()
{
    void* data = nullptr;
    // An effect without the chunk flag is not asked at all: size 0 leads to the failure below.
    // Index 0 asks for the whole bank, not one program.
    const VstIntPtr size = (effect_->flags & effFlagsProgramChunks) != 0
                               ? dispatch(effGetChunk, 0, 0, &data)
                               : 0;
    if (data == nullptr || size <= 0) {
        throw Failure(path_ + ": the plug-in keeps no state chunk");
    }
    // The memory belongs to the effect, so the bytes are copied out before a later call can change
    // them.
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

void Plugin::loadState(const std::vector<unsigned char>& bytes, const std::string& from)
{
    // Fetches the current chunk just for its size. An effect that keeps no chunk throws here,
    // before effSetChunk is sent.
    const std::size_t expected = state().size();
    if (bytes.size() != expected) {
        throw Failure(from + ": " + std::to_string(bytes.size()) +
                      " bytes, but the plug-in's state is " + std::to_string(expected) +
                      " bytes");
    }
    std::vector<unsigned char> copy = bytes;  // the record takes a pointer to writable bytes
    dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
}

void Plugin::start(double sampleRate, int blockSize, bool doublePrecision)
{
    // Stored before the first dispatch, so an effect that asks back during these calls hears the
    // new values. Rate, block size and precision are set before effMainsChanged switches the
    // effect on.
    answers_.sampleRate = static_cast<VstIntPtr>(sampleRate);
    answers_.blockSize = blockSize;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effSetProcessPrecision, 0, doublePrecision ? 1 : 0);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running_ = true;
}

void Plugin::process(float** inputs, float** outputs, int frames)
{
    // Replacing overwrites the outputs instead of adding to them. Frames must not exceed the block
    // size given to start; a shorter last block is fine.
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void Plugin::process(double** inputs, double** outputs, int frames)
{
    // Call only when hasDoublePath is true and start was given double precision: the constructor
    // checks the float path alone.
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

void Plugin::stop()
{
    // Undoes start in reverse: processing ends before the effect is switched off.
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running_ = false;
}

std::string findDefaultPlugin()
{
    std::vector<std::string> folders;
    char self[4096];
    // readlink adds no closing zero, so the string is built from the returned length. On failure
    // the two folders near the program are left out.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        const std::string program(self, static_cast<std::size_t>(length));
        // "/usr/bin/lumpet-render" gives "/usr/bin" and then "/usr/bin/../lib/vst".
        const std::string here = program.substr(0, program.rfind('/'));
        folders.push_back(here);
        folders.push_back(here + "/../lib/vst");
    }
    if (const char* vstPath = std::getenv("VST_PATH")) {
        const std::string list = vstPath;
        for (std::size_t at = 0; at <= list.size();) {
            // The last entry has no colon after it, so the list's end stands in. Empty entries are
            // skipped: "a::b" gives "a" and "b".
            const std::size_t colon = std::min(list.find(':', at), list.size());
            if (colon > at) {
                folders.push_back(list.substr(at, colon - at));
            }
            at = colon + 1;
        }
    }
    if (const char* home = std::getenv("HOME")) {
        folders.push_back(std::string(home) + "/.vst");
    }
    folders.push_back("/usr/local/lib/vst");
    folders.push_back("/usr/lib/vst");
    // Order decides: the first folder with a readable file wins, and whether it loads is not tried
    // here.
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/" + LUMPET_LIBRARY_NAME;
        if (access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    throw Failure(std::string("no ") + LUMPET_LIBRARY_NAME +
                  " beside this program or in the VST folders; give --plugin PATH");
}
