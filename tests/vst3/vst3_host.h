// A small VST3 host for tests: loads the module of the build tree's bundle
// with the system's loader and speaks to it only through its interfaces, as
// a host does. The host's own objects (stream, parameter queues) live here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "params/parameters.h"
#include "tests/support/plugin_host.h"
#include "vst3/interface/component.h"
#include "vst3/interface/controller.h"
#include "vst3/interface/factory.h"
#include "vst3/interface/processor.h"

namespace vst3host {

using testhost::Stereo;

// The module in the bundle: $LUMPET_VST3, else the one built beside this test.
const std::string& modulePath();

// The factory of the loaded module (loaded once per process, its module
// entry called); fails the test when either is missing.
vst3::IPluginFactory* factory();

// The interface IDs as the facts write them for this platform, byte for
// byte, not built by the declarations under test.
extern const unsigned char kComponentIidBytes[16];
extern const unsigned char kLumpetClassIdBytes[16];
extern const unsigned char kLumpetKeyClassIdBytes[16];

// The host's stream over bytes in memory. Each call moves at most `perCall`
// bytes; with `failAt` a read or write from that position on fails.
class MemoryStream final : public vst3::IBStream {
public:
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
    std::int32_t perCall = 1 << 30;
    std::size_t failAt = static_cast<std::size_t>(-1);

    vst3::tresult LUMPET_VST3_CALL queryInterface(const char* iid, void** object) override;
    std::uint32_t LUMPET_VST3_CALL addRef() override { return ++references; }
    std::uint32_t LUMPET_VST3_CALL release() override { return --references; }
    vst3::tresult LUMPET_VST3_CALL read(void* buffer, std::int32_t count, std::int32_t* done) override;
    vst3::tresult LUMPET_VST3_CALL write(void* buffer, std::int32_t count, std::int32_t* done) override;
    vst3::tresult LUMPET_VST3_CALL seek(std::int64_t to, std::int32_t mode, std::int64_t* result) override;
    vst3::tresult LUMPET_VST3_CALL tell(std::int64_t* at) override;

    std::uint32_t references = 1;  // the test's own; nothing the plug-in holds stays after a call
};

// One block's changes: queues in the order added, points in the order given.
class ParameterChanges final : public vst3::IParameterChanges {
public:
    struct Queue final : public vst3::IParamValueQueue {
        vst3::ParamID id = 0;
        std::vector<std::pair<std::int32_t, double>> points;
        vst3::tresult LUMPET_VST3_CALL queryInterface(const char*, void** object) override;
        std::uint32_t LUMPET_VST3_CALL addRef() override { return 1; }
        std::uint32_t LUMPET_VST3_CALL release() override { return 1; }
        vst3::ParamID LUMPET_VST3_CALL getParameterId() override { return id; }
        std::int32_t LUMPET_VST3_CALL getPointCount() override;
        vst3::tresult LUMPET_VST3_CALL getPoint(std::int32_t index, std::int32_t& offset,
                                                vst3::ParamValue& value) override;
        vst3::tresult LUMPET_VST3_CALL addPoint(std::int32_t offset, vst3::ParamValue value,
                                                std::int32_t& index) override;
    };
    std::vector<Queue> queues;

    // A point in the queue of `id` (a new queue after the last, if none has it yet).
    void add(vst3::ParamID id, std::int32_t offset, double value);
    // A point in a queue of its own, even when another has the id.
    void addQueue(vst3::ParamID id, std::vector<std::pair<std::int32_t, double>> points);

    vst3::tresult LUMPET_VST3_CALL queryInterface(const char*, void** object) override;
    std::uint32_t LUMPET_VST3_CALL addRef() override { return 1; }
    std::uint32_t LUMPET_VST3_CALL release() override { return 1; }
    std::int32_t LUMPET_VST3_CALL getParameterCount() override;
    vst3::IParamValueQueue* LUMPET_VST3_CALL getParameterData(std::int32_t index) override;
    vst3::IParamValueQueue* LUMPET_VST3_CALL addParameterData(const vst3::ParamID& id,
                                                              std::int32_t& index) override;
};

// What a host hands over as Lumpet Key's aux bus (input bus 1).
template <class Sample>
struct KeyBus {
    Sample** channels = nullptr;
    std::int32_t numChannels = 0;
};

// One instance as a host sets it up: made as a component (Lumpet, or Lumpet
// Key when `keyed`), asked for its processor and controller, initialized on
// both sides, stereo, every bus on, set up for `sampleSize` at 44.1 kHz and
// active. The destructor takes it down as Ardour does and checks that the
// last release frees it.
class Plugin {
public:
    explicit Plugin(std::int32_t sampleSize = vst3::kSample32, double rate = 44100.0,
                    bool keyed = false);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;

    const bool keyed;

    // One process call; separate input and output buffers unless they are the
    // same. Lumpet Key gets an aux of zeros, as Ardour gives an unused one.
    template <class Sample>
    vst3::tresult process(Sample** in, Sample** out, std::int32_t frames,
                          vst3::IParameterChanges* changes = nullptr);
    // One process call with `numInputs` input buses, bus 1 being `key`.
    template <class Sample>
    vst3::tresult processKeyed(Sample** in, Sample** out, std::int32_t frames, KeyBus<Sample> key,
                               std::int32_t numInputs = 2,
                               vst3::IParameterChanges* changes = nullptr);
    // The whole input in host blocks of `block` frames, changes[n] (if any) with block n.
    template <class Sample>
    Stereo<Sample> render(const Stereo<Sample>& input, std::size_t block,
                          std::vector<ParameterChanges>* changes = nullptr);

    // Sets every parameter as a host does: one point at offset 0 of a 0-frame call.
    void set(const ParameterValues& values);
};

// The same signal as doubles, and a copy that never falls below the engine's
// quiet threshold, where the seeds would reach the filter as well.
Stereo<double> widened(const Stereo<float>& input);
Stereo<float> loud(Stereo<float> input);

// Largest difference in float units at the sample.
double floatUnitsApart(const Stereo<float>& a, const Stereo<float>& b);
bool sameBits(const Stereo<float>& a, const Stereo<float>& b);
bool sameBits(const Stereo<double>& a, const Stereo<double>& b);

}  // namespace vst3host
