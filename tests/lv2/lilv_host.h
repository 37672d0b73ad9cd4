// A small LV2 host for tests: lilv loads the bundle of the build tree by its
// path, as hosts find bundles, and instantiates the plug-in from it.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lv2/ports.h"
#include "params/parameters.h"
#include "tests/support/plugin_host.h"

namespace lv2host {

// The world with only our bundle loaded; one per process, kept.
LilvWorld* world();
// Fails the test if the bundle does not give the plug-in of this entry.
const LilvPlugin* plugin(const Lv2Plugin& entry = kLumpetLv2);

// A node that frees itself.
class Node {
public:
    explicit Node(LilvNode* node) : node_(node) {}
    ~Node() { lilv_node_free(node_); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    const LilvNode* get() const { return node_; }
    operator const LilvNode*() const { return node_; }

private:
    LilvNode* node_;
};
Node uri(const std::string& text);

// One instance with every port connected: the seven controls to its own
// values (the table's defaults to start with), the meter outputs to its
// own cells, the audio ports per run; Lumpet Key's key ports only when a
// run is given a key.
class Instance {
public:
    // Instantiates and activates.
    explicit Instance(double sampleRate = 44100.0, const Lv2Plugin& entry = kLumpetLv2);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    float controls[kNumParameters];
    float meters[kNumMeterPorts];  // in the order of kMeterPortTable
    std::uint32_t meterPort(std::uint32_t meter) const { return meterPorts_[meter]; }
    LilvInstance* get() const { return instance_; }
    bool keyed() const { return keyed_; }
    void set(const ParameterValues& values);
    void activate();  // deactivate, then activate: the instance forgets its history

    // One run on the given buffers, which may be the same (in place).
    void run(const float* inL, const float* inR, float* outL, float* outR, std::uint32_t frames);
    // Lumpet Key's key ports, found by symbol; null leaves one unconnected as LV2 says.
    void connectKey(const float* left, const float* right);
    // Runs the whole input in runs of the given lengths, repeated, on separate
    // buffers; with a key, the key ports are connected to it at each run.
    testhost::Stereo<float> render(const testhost::Stereo<float>& input,
                                   const std::vector<std::uint32_t>& lengths,
                                   const testhost::Stereo<float>* key = nullptr);

private:
    const LilvPlugin* plugin_;
    LilvInstance* instance_;
    bool keyed_;
    const LilvPort* keyPorts_[2] = {};  // by symbol, as the description has them
    std::uint32_t meterPorts_[kNumMeterPorts] = {};  // by symbol too
};

}  // namespace lv2host
