// The LV2 edition under a fuzzed host: the descriptor by any index (Lumpet
// or Lumpet Key), an instance at any sample rate (0, negative, NaN and
// infinite included), then connect_port with any index onto the harness's
// buffers (one buffer for several ports, in place and crosswise, the key on
// an input or an output or left null), control values of any float, runs
// of any length the buffers hold (0 included), activate and deactivate in any
// order, and cleanup at the end. A crash, a sanitizer report, a write beyond
// what a run may write, or a non-finite output from modest inputs ends the
// run as a fault.
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/session.h"

namespace {

constexpr std::uint32_t kAudioPorts = 4;  // in_l, in_r, out_l, out_r
constexpr std::uint32_t kPorts = kAudioPorts + 7;
constexpr std::uint32_t kKeyPorts = kPorts + 2;  // Lumpet Key's key_l, key_r follow
constexpr std::uint32_t kMeterPorts = 7;  // last: env, cutoff and damping by channel, the rate

// The library's plug-ins by descriptor index, as their descriptions say.
struct Plugin {
    const char* uri;
    std::uint32_t firstMeter;  // the meter outputs' first index
    std::uint32_t ports;
};
constexpr Plugin kPlugins[] = {{"urn:hollowmere:lumpet", kPorts, kPorts + kMeterPorts},
                               {"urn:hollowmere:lumpet-key", kKeyPorts, kKeyPorts + kMeterPorts}};
constexpr std::uint32_t kMaxFrames = 2048;
constexpr std::uint32_t kLength = kMaxFrames + 8;  // guard samples past the largest run
constexpr int kMaxSteps = 512;
constexpr double kModest = 1e6;

LV2_Descriptor_Function descriptorOf = nullptr;

// Four audio buffers, seven control cells and seven meter cells for the
// ports to share out, and a buffer for the indices the plug-in must ignore,
// which it never writes.
struct Buffers {
    std::vector<float> audio[kAudioPorts] = {std::vector<float>(kLength), std::vector<float>(kLength),
                                             std::vector<float>(kLength), std::vector<float>(kLength)};
    std::vector<float> before[kAudioPorts];
    float control[kPorts - kAudioPorts] = {};
    float meter[kMeterPorts] = {};
    std::vector<float> stray = std::vector<float>(kLength);
};

Buffers& buffers()
{
    static Buffers held;
    return held;
}

struct Instance {
    const LV2_Descriptor* descriptor;
    LV2_Handle handle;
    FuzzInput& in;
    std::uint32_t firstMeter;
    std::uint32_t ports;
    float* port[kKeyPorts + kMeterPorts] = {};  // what each port was last connected to
    // Every finite input sample since the engine last started afresh (at
    // instantiate or activate) had a magnitude of at most 1e6.
    bool inputsModest = true;
};

// The audio ports: the main ones, and the key's of Lumpet Key.
bool isAudio(const Instance& s, std::uint32_t port)
{
    return port < kAudioPorts || (port >= kPorts && port < s.firstMeter);
}

void playConnect(Instance& s)
{
    Buffers& b = buffers();
    const std::uint8_t pick = s.in.byte();
    const std::uint32_t port = pick < 224 ? pick % (s.ports + 2) : s.in.u32();
    const std::uint8_t target = s.in.byte();
    float* data = nullptr;  // left so, a main port is connected before the next run
    if (target % 16 != 0) {
        if (isAudio(s, port)) {
            data = b.audio[target % kAudioPorts].data();
        } else if (port < kPorts) {
            data = &b.control[target % (kPorts - kAudioPorts)];
        } else if (port >= s.firstMeter && port < s.ports) {
            data = &b.meter[target % kMeterPorts];
        } else {
            data = b.stray.data();
        }
    }
    trace("connect_port(%u, %p)\n", port, static_cast<void*>(data));
    s.descriptor->connect_port(s.handle, port, data);
    if (port < s.ports) {
        s.port[port] = data;
    }
}

// Every port connected before a run, as a host must: those left unconnected
// (or connected to null) get their own buffer; the key's and the meter
// outputs are optional and may stay so.
void connectAll(Instance& s)
{
    Buffers& b = buffers();
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        if (s.port[port] == nullptr) {
            s.port[port] = port < kAudioPorts ? b.audio[port].data() : &b.control[port - kAudioPorts];
            s.descriptor->connect_port(s.handle, port, s.port[port]);
        }
    }
}

bool feedsAnInput(const Instance& s, const float* buffer)
{
    return s.port[0] == buffer || s.port[1] == buffer ||
           (s.firstMeter == kKeyPorts && (s.port[kPorts] == buffer || s.port[kPorts + 1] == buffer));
}

bool feedsAnOutput(const Instance& s, const float* buffer)
{
    return s.port[2] == buffer || s.port[3] == buffer;
}

// Nothing past the run's frames of an output buffer, nothing of a buffer no
// output uses, and no control cell may change; the frames written must be
// finite when the inputs were modest. Any control value counts: the plug-in
// clamps each to 0..1 and takes NaN as the port's default.
void check(const Instance& s, const float (&controlsBefore)[kPorts - kAudioPorts], std::uint32_t frames)
{
    const Buffers& b = buffers();
    for (std::uint32_t k = 0; k < kAudioPorts; ++k) {
        const bool written = feedsAnOutput(s, b.audio[k].data());
        const std::uint32_t from = written ? frames : 0;
        if (std::memcmp(b.audio[k].data() + from, b.before[k].data() + from,
                        (kLength - from) * sizeof(float)) != 0) {
            fail(written ? "a sample past the run was written" : "a buffer no output uses was written");
        }
    }
    if (std::memcmp(b.control, controlsBefore, sizeof controlsBefore) != 0) {
        fail("a control input was written");
    }
    for (float x : b.stray) {
        if (x != 0.0f) {
            fail("a port index beyond the last port was used");
        }
    }
    if (s.inputsModest) {
        for (std::uint32_t port = 2; port < kAudioPorts; ++port) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                if (!std::isfinite(s.port[port][i])) {
                    fail("non-finite output from modest inputs");
                }
            }
        }
    }
}

void playRun(Instance& s)
{
    FuzzInput& in = s.in;
    Buffers& b = buffers();
    connectAll(s);
    const std::uint8_t pick = in.byte() % 8;
    const std::uint32_t frames = pick == 0 ? 0 : pick == 1 ? 1 : 1 + in.u16() % kMaxFrames;
    // Buffers read as inputs get fuzzed samples; outputs alone start as NaN.
    for (std::uint32_t k = 0; k < kAudioPorts; ++k) {
        std::vector<float>& buffer = b.audio[k];
        if (feedsAnInput(s, buffer.data())) {
            fillSamples(in, buffer);
            for (std::uint32_t i = 0; i < frames; ++i) {
                if (std::isfinite(buffer[i]) && std::fabs(buffer[i]) > kModest) {
                    s.inputsModest = false;
                }
            }
        } else {
            std::fill(buffer.begin(), buffer.end(), std::numeric_limits<float>::quiet_NaN());
        }
        b.before[k] = buffer;
    }
    float controlsBefore[kPorts - kAudioPorts];
    std::memcpy(controlsBefore, b.control, sizeof controlsBefore);

    // Now and then the same run many times over, to reach the slow states.
    const std::uint8_t repeatPick = in.byte();
    const int repeats = repeatPick < 8 ? 1 + 16 * repeatPick : 1;
    for (int r = 0; r < repeats; ++r) {
        for (std::uint32_t k = 0; r > 0 && k < kAudioPorts; ++k) {
            b.audio[k] = b.before[k];
        }
        trace("run(%u), first inputs %g %g, modest %d\n", frames, static_cast<double>(s.port[0][0]),
              static_cast<double>(s.port[1][0]), s.inputsModest ? 1 : 0);
        s.descriptor->run(s.handle, frames);
        check(s, controlsBefore, frames);
    }
}

void playOther(Instance& s)
{
    switch (s.in.byte() % 4) {
    case 0:
    case 1:
        trace("activate()\n");
        if (s.descriptor->activate != nullptr) {
            s.descriptor->activate(s.handle);
        }
        s.inputsModest = true;  // the engine forgets its history
        break;
    case 2:
        trace("deactivate()\n");
        if (s.descriptor->deactivate != nullptr) {
            s.descriptor->deactivate(s.handle);
        }
        break;
    default: {
        const char* uris[] = {"http://lv2plug.in/ns/ext/state#interface",
                              "http://lv2plug.in/ns/ext/worker#interface", "", s.descriptor->URI};
        const char* uri = uris[s.in.byte() % 4];
        trace("extension_data(%s)\n", uri);
        if (s.descriptor->extension_data != nullptr) {
            s.descriptor->extension_data(uri);
        }
        break;
    }
    }
}

}  // namespace

void loadLv2(void* library)
{
    descriptorOf = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    if (descriptorOf == nullptr) {
        std::fprintf(stderr, "the LV2 library has no lv2_descriptor\n");
        std::exit(1);
    }
}

void playLv2(FuzzInput& in)
{
    const std::uint8_t indexPick = in.byte();
    const std::uint32_t index = indexPick < 240 ? 0 : indexPick < 248 ? indexPick - 240 : in.u32();
    const LV2_Descriptor* descriptor = descriptorOf(index);
    constexpr std::uint32_t kNumPlugins = sizeof kPlugins / sizeof kPlugins[0];
    if (index >= kNumPlugins) {
        if (descriptor != nullptr) {
            fail("a descriptor for an index past the plug-ins");
        }
        return;
    }
    const Plugin& plugin = kPlugins[index];
    if (descriptor == nullptr || std::strcmp(descriptor->URI, plugin.uri) != 0) {
        fail("the descriptor at an index is not that plug-in's");
    }

    // Hosts pass a NULL-terminated list, maybe with features we do not use.
    static const LV2_Feature unknown = {"urn:fuzz:unknown-feature", nullptr};
    static const LV2_Feature* const noFeatures[] = {nullptr};
    static const LV2_Feature* const someFeatures[] = {&unknown, nullptr};
    const double rate = pickHostRate(in);
    trace("instantiate(%g)\n", rate);
    const LV2_Handle handle = descriptor->instantiate(descriptor, rate, "/nonexistent/Lumpet.lv2/",
                                                      in.byte() % 2 == 0 ? noFeatures : someFeatures);
    if (handle == nullptr) {
        return;
    }
    Buffers& b = buffers();
    std::fill(b.control, b.control + (kPorts - kAudioPorts), 0.5f);
    Instance s{descriptor, handle, in, plugin.firstMeter, plugin.ports};
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        switch (in.byte() % 6) {
        case 0:
            playConnect(s);
            break;
        case 1: {
            const std::size_t cell = in.below(kPorts - kAudioPorts);
            b.control[cell] = in.anyFloat();
            trace("control cell %zu = %g\n", cell, static_cast<double>(b.control[cell]));
            break;
        }
        case 2:
            playOther(s);
            break;
        default:
            playRun(s);
            break;
        }
    }
    descriptor->cleanup(handle);
}
