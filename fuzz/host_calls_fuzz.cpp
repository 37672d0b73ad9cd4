// libFuzzer target: loads the four editions like a host; the input's first
// byte picks one (modulo 4: 0 VST2, 1 LV2, 2 VST3, 3 CLAP; see
// lv2_calls_fuzz.cpp, vst3_calls_fuzz.cpp and clap_calls_fuzz.cpp). One run
// shares its time among them as the corpus does: libFuzzer mutates inputs
// of each edition and keeps those that reach new code, and at the end the
// run prints each edition's share of the inputs and of the time. For the
// VST2 edition it makes one instance through the entry point and plays the
// sequence of host calls that the rest of the input decodes to: dispatcher
// opcodes -10..100 with any index, value and opt, parameter calls with any
// index and value, chunks of any size and content, sample-rate changes and
// processing calls on both paths. A crash, a sanitizer report, a write past
// what an opcode may write, or a non-finite output where the host played
// fair ends the run as a fault.
#include <dlfcn.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/session.h"

namespace {

constexpr std::size_t kTextBuffer = 1024;
constexpr int kMaxSteps = 512;

VstEntryProc entry = nullptr;
VstIntPtr versionAnswer = kVstVersion;

extern "C" VstIntPtr hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                                  VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
{
    return opcode == audioMasterVersion ? versionAnswer : 0;
}

// How many bytes of the host's buffer an opcode may write: the text limit
// and its terminator, the chunk pointer, or nothing at all.
std::size_t writableBytes(VstInt32 opcode)
{
    switch (opcode) {
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return kVstMaxProgNameLen + 1;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return kVstMaxParamStrLen + 1;
    case effGetEffectName:
        return kVstMaxEffectNameLen + 1;
    case effGetVendorString:
    case effGetProductString:
        return kVstMaxVendorStrLen + 1;
    case effGetChunk:
        return sizeof(void*);
    default:
        return 0;
    }
}

// Opcodes whose pointer carries something for the plug-in to read.
bool readsPointer(VstInt32 opcode)
{
    return opcode == effSetProgramName || opcode == effCanDo || opcode == effString2Parameter ||
           opcode == effSetChunk || opcode == effVendorSpecific;
}

float pickRate(FuzzInput& in)
{
    constexpr float kRates[] = {0.0f, -1.0f, -44100.0f, 1.0f, 768000.0f, 44100.0f, 48000.0f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), -0.0f};
    const std::size_t pick = in.below(sizeof kRates / sizeof kRates[0] + 1);
    return pick < sizeof kRates / sizeof kRates[0] ? kRates[pick] : in.anyFloat();
}

VstInt32 pickIndex(FuzzInput& in)
{
    const std::uint8_t pick = in.byte();
    return pick < 224 ? static_cast<VstInt32>(pick % 11) - 2 : static_cast<VstInt32>(in.u32());
}

// One dispatcher call; false once the instance is closed.
bool playDispatch(Session& s)
{
    FuzzInput& in = s.in;
    const std::uint8_t kind = in.byte();
    VstInt32 opcode = static_cast<VstInt32>(in.below(111)) - 10;
    if (kind % 4 == 0) {  // favour what the plug-in answers
        constexpr VstInt32 kAnswered[] = {effSetSampleRate, effMainsChanged, effGetChunk,
                                          effSetChunk,      effGetParamDisplay, effSetProgramName,
                                          effCanDo,         effGetProgramName};
        opcode = kAnswered[in.below(sizeof kAnswered / sizeof kAnswered[0])];
    }
    const VstInt32 index = pickIndex(in);
    VstIntPtr value = static_cast<VstIntPtr>(in.u64());
    const float opt = opcode == effSetSampleRate ? pickRate(in) : in.anyFloat();
    trace("dispatcher(%d, %d, %lld, opt %g)\n", opcode, index, static_cast<long long>(value),
          static_cast<double>(opt));
    if (opcode == effClose) {
        if (s.effect->dispatcher(s.effect, effClose, index, value, nullptr, opt) != 1) {
            fail("effClose did not answer 1");
        }
        return false;
    }

    const bool nullPointer = in.byte() % 16 == 0;
    if (readsPointer(opcode)) {
        // A zero-terminated text or a chunk from the input; the size the host
        // passes never exceeds what is there, but may be smaller or negative.
        std::size_t taken = 0;
        const std::uint8_t* raw = in.bytes(in.u16() % 2048, taken);
        std::vector<std::uint8_t> data(raw, raw + taken);
        data.push_back(0);
        if (opcode == effSetChunk && in.byte() % 2 == 0) {
            value = static_cast<VstIntPtr>(taken);
        } else if (opcode == effSetChunk && value > static_cast<VstIntPtr>(taken)) {
            value = static_cast<VstIntPtr>(taken) - static_cast<VstIntPtr>(in.u16());
        }
        s.effect->dispatcher(s.effect, opcode, index, value, nullPointer ? nullptr : data.data(), opt);
        return true;
    }

    unsigned char buffer[kTextBuffer];
    std::memset(buffer, kCanary, sizeof buffer);
    const VstIntPtr answer =
        s.effect->dispatcher(s.effect, opcode, index, value, nullPointer ? nullptr : buffer, opt);
    const std::size_t allowed = writableBytes(opcode);
    for (std::size_t i = allowed; i < kTextBuffer; ++i) {
        if (buffer[i] != kCanary) {
            fail("an opcode wrote past what it may write");
        }
    }
    if (allowed > 0 && opcode != effGetChunk && buffer[0] != kCanary && buffer[allowed - 1] != 0) {
        fail("a text is not terminated within its limit");
    }
    if (opcode == effGetChunk && !nullPointer && answer > 0) {
        void* chunk = nullptr;
        std::memcpy(&chunk, buffer, sizeof chunk);
        if (chunk == nullptr) {
            fail("a chunk size without a chunk");
        }
        std::vector<unsigned char> copy(static_cast<const unsigned char*>(chunk),
                                        static_cast<const unsigned char*>(chunk) + answer);
    }
    return true;
}

void playParameter(Session& s)
{
    const VstInt32 index = pickIndex(s.in);
    if (s.in.byte() % 2 == 0) {
        const float value = s.in.anyFloat();
        trace("setParameter(%d, %g)\n", index, static_cast<double>(value));
        s.effect->setParameter(s.effect, index, value);
    } else {
        const float value = s.effect->getParameter(s.effect, index);
        if ((index < 0 || index >= s.effect->numParams) && value != 0.0f) {
            fail("an out-of-range parameter does not read 0");
        }
    }
}

}  // namespace

void trace(const char* format, ...)
{
    static const bool enabled = std::getenv("LUMPET_FUZZ_TRACE") != nullptr;
    if (enabled) {
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(stderr, format, arguments);
        va_end(arguments);
    }
}

void fail(const char* what)
{
    std::fprintf(stderr, "FAULT: %s\n", what);
    std::abort();
}

namespace {

// The library named by the environment variable, else the one built with the fuzzer.
void* openLibrary(const char* variable, const char* built)
{
    const char* path = std::getenv(variable);
    void* library = dlopen(path != nullptr ? path : built, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", dlerror());
        std::exit(1);
    }
    return library;
}

// Inputs and seconds per edition, printed when the run ends.
struct Share {
    const char* name;
    unsigned long long inputs;
    std::chrono::steady_clock::duration time;
};
Share shares[4] = {{"VST2", 0, {}}, {"LV2", 0, {}}, {"VST3", 0, {}}, {"CLAP", 0, {}}};

void printShares()
{
    std::fprintf(stderr, "editions:");
    for (const Share& share : shares) {
        std::fprintf(stderr, " %s %llu inputs %.1f s;", share.name, share.inputs,
                     std::chrono::duration<double>(share.time).count());
    }
    std::fprintf(stderr, "\n");
}

void playVst2(FuzzInput& in);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    loadLv2(openLibrary("LUMPET_LV2_PLUGIN", LUMPET_FUZZ_LV2_PLUGIN));
    loadVst3(openLibrary("LUMPET_VST3_PLUGIN", LUMPET_FUZZ_VST3_PLUGIN));
    const char* clapPath = std::getenv("LUMPET_CLAP_PLUGIN");
    clapPath = clapPath != nullptr ? clapPath : LUMPET_FUZZ_CLAP_PLUGIN;
    loadClap(openLibrary("LUMPET_CLAP_PLUGIN", clapPath), clapPath);
    std::atexit(printShares);
    void* library = openLibrary("LUMPET_PLUGIN", LUMPET_FUZZ_PLUGIN);
    entry = reinterpret_cast<VstEntryProc>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr) {
        std::fprintf(stderr, "the plug-in has no VSTPluginMain\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t edition = in.byte() % 4;
    const auto start = std::chrono::steady_clock::now();
    switch (edition) {
    case 0:
        playVst2(in);
        break;
    case 1:
        playLv2(in);
        break;
    case 2:
        playVst3(in);
        break;
    default:
        playClap(in);
        break;
    }
    shares[edition].time += std::chrono::steady_clock::now() - start;
    ++shares[edition].inputs;
    return 0;
}

namespace {

// One VST2 instance's life as the input decodes it.
void playVst2(FuzzInput& in)
{
    // The host's version answer; a version of 0, or no callback at all, means no host.
    constexpr VstIntPtr kVersions[] = {kVstVersion, 2, 1, -1, 0, 0};
    const std::uint8_t pick = in.byte() % 6;
    versionAnswer = kVersions[pick];
    AEffect* effect = entry(pick == 5 ? nullptr : hostCallback);
    if (versionAnswer == 0) {
        if (effect != nullptr) {
            fail("an instance without a host");
        }
        return;
    }
    if (effect == nullptr || effect->magic != kEffectMagic) {
        fail("no instance from the entry point");
    }

    Session session{effect, in};
    bool open = true;
    for (int step = 0; open && step < kMaxSteps && !in.empty(); ++step) {
        switch (in.byte() % 4) {
        case 0:
            open = playDispatch(session);
            break;
        case 1:
            playParameter(session);
            break;
        default:
            playBlock(session);
            break;
        }
    }
    if (open) {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

}  // namespace
