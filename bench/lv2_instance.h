// The LV2 edition as a host runs it: the bundle loaded through lilv, one
// instance with its ports connected, run block by block.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "params/parameters.h"

class Lv2Instance {
public:
    // Loads the bundle at `bundle` (a folder) alone and instantiates its
    // plug-in; exits with a message when either fails. With `meters`, the
    // control outputs are connected too (as a host showing them does);
    // without, they are left out (connected to null).
    Lv2Instance(const std::string& bundle, double sampleRate, const ParameterValues& values,
                bool meters = false);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    // One run of `frames` frames from the inputs into the outputs.
    void run(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
             std::uint32_t frames);

private:
    LilvWorld* world_;
    LilvInstance* instance_ = nullptr;
    std::uint32_t audioPort_[4] = {};  // in_l, in_r, out_l, out_r
    float controls_[kNumParameters];   // each connected to its control port
    std::vector<float> outputs_;       // a cell for each control output
};
