/*
 * Loads the plug-in library once, finds its entry point and drives effect instances through the
 * function pointers in their AEffect record. An Effect gets its record by calling the entry with
 * hostCallback, which logs opcodes in the shared HostState; tests that want another version answer
 * must set it before building the Effect. Signals go through process for a single block or render
 * for a run of blocks, with one template behind the float and double forms. The rest makes test
 * signals and expected chunk bytes without calling the plug-in.
 */
#include "tests/support/plugin_host.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The system's loader, as a host uses it: LoadLibrary on Windows, dlopen elsewhere.
#ifdef _WIN32
void* openLibrary(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "LoadLibrary error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

VstEntryProc findEntry(void* library, const char* name)
{
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
    return reinterpret_cast<VstEntryProc>(reinterpret_cast<void*>(entry));
}
#else
void* openLibrary(const std::string& path, std::string& error)
{
    // RTLD_NOW resolves every symbol at load, so a missing one shows up here and not in the middle
    // of a test. RTLD_LOCAL keeps the plug-in's symbols from satisfying libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror describes the latest failure and clears it, so it is read before any other dl
        // call.
        error = dlerror();
    }
    return handle;
}

VstEntryProc findEntry(void* library, const char* name)
{
    return reinterpret_cast<VstEntryProc>(dlsym(library, name));
}
#endif

}  // namespace

namespace testhost {

const std::string& pluginPath()
{
    // The environment is read on the first call only; changing the variable later has no effect. A
    // variable that is set but empty still wins over the built-in path.
    static const std::string path = [] {
        const char* fromEnvironment = std::getenv("LUMPET_PLUGIN");
        return std::string(fromEnvironment != nullptr ? fromEnvironment : LUMPET_PLUGIN_PATH);
    }();
    return path;
}

HostState& host()
{
    static HostState state;
    return state;
}

VstIntPtr hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                       VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
{
    // Logged before the switch, so opcodes that are merely answered with 0 are seen too.
    host().opcodes.push_back(opcode);
    switch (opcode) {
    case audioMasterVersion:
        return host().versionAnswer;
    default:
        return 0;
    }
}

VstEntryProc entryPoint(const char* name)
{
    // A failed load is remembered as well: the test that first gets here carries the loader's
    // message, and later calls just return null.
    static void* library = [] {
        std::string error;
        void* handle = openLibrary(pluginPath(), error);
        if (handle == nullptr) {
            ADD_FAILURE() << "cannot load " << pluginPath() << ": " << error;
        }
        return handle;
    }();
    if (library == nullptr) {
        return nullptr;
    }
    return findEntry(library, name);
}

Effect::Effect()
{
    VstEntryProc entry = entryPoint();
    if (entry != nullptr) {
        record_ = entry(hostCallback);
    }
    // Covers both a missing entry point and an entry that returned null. ADD_FAILURE does not stop
    // the test, and the other methods dereference the record, so check record() before using them.
    if (record_ == nullptr) {
        ADD_FAILURE() << "the entry point gave no effect";
    }
}

Effect::~Effect()
{
    // close() clears the record, so an effect the test has closed by hand does not get effClose a
    // second time.
    if (record_ != nullptr) {
        close();
    }
}

VstIntPtr Effect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return record_->dispatcher(record_, opcode, index, value, ptr, opt);
}

// Needs a live record. Afterwards record() is null, and no further call may go through this
// object.
VstIntPtr Effect::close()
{
    const VstIntPtr answer = dispatch(effClose);
    record_ = nullptr;
    return answer;
}

void Effect::setParameter(VstInt32 index, float value)
{
    record_->setParameter(record_, index, value);
}

float Effect::getParameter(VstInt32 index)
{
    return record_->getParameter(record_, index);
}

std::string Effect::text(VstInt32 opcode, VstInt32 index)
{
    char buffer[256];
    // The non-zero fill tells an answer of empty text from no answer: if the plug-in writes
    // nothing, the result is 255 letters Z.
    std::memset(buffer, 0x5A, sizeof buffer);
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer);
}

std::vector<unsigned char> Effect::chunk(bool preset)
{
    // The plug-in keeps ownership of the memory it points to, so the bytes are copied out before
    // another call can change them. An untouched pointer or a size of zero or less gives an empty
    // vector.
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (data == nullptr || size <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

VstIntPtr Effect::setChunk(const std::vector<unsigned char>& bytes, bool preset)
{
    // The plug-in receives a writable pointer, and the copy shields the caller's bytes from it.
    // The copy dies on return, so the plug-in has to take what it needs during the call. Empty
    // input goes over as null with size 0.
    std::vector<unsigned char> copy = bytes;
    return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

void Effect::processReplacing(float** in, float** out, VstInt32 frames)
{
    record_->processReplacing(record_, in, out, frames);
}

void Effect::processDoubleReplacing(double** in, double** out, VstInt32 frames)
{
    record_->processDoubleReplacing(record_, in, out, frames);
}

namespace {

// The record's processing entry for the sample type.
void processOn(Effect& effect, float** in, float** out, VstInt32 frames)
{
    effect.processReplacing(in, out, frames);
}

void processOn(Effect& effect, double** in, double** out, VstInt32 frames)
{
    effect.processDoubleReplacing(in, out, frames);
}

// The inputs are copied before the outputs are cleared, so a caller may pass the same vector as
// input and output. Output frames the plug-in leaves unwritten read as 0. The frame count comes
// from the left channel, so the right one must be at least as long.
template <typename Sample>
void processCopies(Effect& effect, const std::vector<Sample>& inL, const std::vector<Sample>& inR,
                   std::vector<Sample>& outL, std::vector<Sample>& outR)
{
    std::vector<Sample> l = inL;
    std::vector<Sample> r = inR;
    outL.assign(l.size(), Sample(0));
    outR.assign(r.size(), Sample(0));
    Sample* in[2] = {l.data(), r.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    processOn(effect, in, out, static_cast<VstInt32>(l.size()));
}

// The block must be greater than zero, or the loop would not advance. The last block takes the
// remainder: 10 frames in blocks of 4 run as 4, 4, 2. Effect state carries over from block to
// block, and empty input makes no call.
template <typename Sample>
Stereo<Sample> renderBlocks(Effect& effect, const Stereo<Sample>& input, std::size_t block)
{
    Stereo<Sample> output(input.frames());
    std::vector<Sample> inL(input.left), inR(input.right);
    for (std::size_t at = 0; at < input.frames(); at += block) {
        const auto frames = static_cast<VstInt32>(std::min(block, input.frames() - at));
        Sample* in[2] = {inL.data() + at, inR.data() + at};
        Sample* out[2] = {output.left.data() + at, output.right.data() + at};
        processOn(effect, in, out, frames);
    }
    return output;
}

}  // namespace

void Effect::process(const std::vector<float>& inL, const std::vector<float>& inR,
                     std::vector<float>& outL, std::vector<float>& outR)
{
    processCopies(*this, inL, inR, outL, outR);
}

void Effect::process(const std::vector<double>& inL, const std::vector<double>& inR,
                     std::vector<double>& outL, std::vector<double>& outR)
{
    processCopies(*this, inL, inR, outL, outR);
}

double floatUnit(double x)
{
    const float f = static_cast<float>(std::fabs(x));
    // Subtracting in double keeps the gap exact. For 1.0 or -1.0 it is 2^-23, about 1.19e-7; for 0
    // it is the smallest denormal float.
    return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
}

Stereo<float> musicLike(std::size_t frames, std::uint32_t seed)
{
    Stereo<float> signal(frames);
    std::uint32_t noise = seed;
    const double rate = 44100.0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same sequence on
        // every platform. It advances on each frame, also outside the bursts.
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        // Seconds since the last beat; a beat starts every 0.25 s, which is 11025 frames, and
        // restarts the decay.
        const double beat = std::fmod(t, 0.25);
        const double decay = std::exp(-beat * 18.0);
        const double tone = 0.4 * decay * std::sin(2.0 * M_PI * 110.0 * t) +
                            0.2 * std::sin(2.0 * M_PI * 330.0 * t + 0.3);
        // Noise for the first 20 ms of a beat. The shift keeps the upper 24 bits, 0 to 16777215,
        // which scale to -1 up to just under 1; the low bits of such a generator repeat too soon.
        const double burst = beat < 0.02 ? (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) : 0.0;
        // The last 50 ms of every half second, roughly frames 19845 to 22050 in the first.
        const bool silent = std::fmod(t, 0.5) > 0.45;  // stretches of exact zeros
        signal.left[i] = silent ? 0.0f : static_cast<float>(tone + 0.5 * burst);
        signal.right[i] = silent ? 0.0f : static_cast<float>(0.8 * tone - 0.3 * burst);
    }
    return signal;
}

Stereo<float> render(Effect& effect, const Stereo<float>& input, std::size_t block)
{
    return renderBlocks(effect, input, block);
}

Stereo<double> renderDouble(Effect& effect, const Stereo<double>& input, std::size_t block)
{
    return renderBlocks(effect, input, block);
}

std::vector<unsigned char> chunkBytes(const float (&values)[7])
{
    std::vector<unsigned char> bytes(28);
    for (int i = 0; i < 7; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], 4);
        for (int b = 0; b < 4; ++b) {
            // Shifting takes the low byte first whatever the machine's own byte order: 1.0f has
            // the bits 0x3F800000 and becomes 00 00 80 3F.
            bytes[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
        }
    }
    return bytes;
}

}  // namespace testhost
