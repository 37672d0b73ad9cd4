// The independent model (tests/support/reference_engine) run as a host runs
// an instance of the bundle, and the instance's place in the seed sequence
// by which the two give the same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "params/parameters.h"
#include "tests/lv2/lilv_host.h"
#include "tests/support/plugin_host.h"
#include "tests/support/reference_engine.h"

namespace lv2host {

bool sameBits(const testhost::Stereo<float>& a, const testhost::Stereo<float>& b);

reference::Parameters modelParameters(const ParameterValues& v);

// The model with seed numbers k and k + 1 of the sequence, in runs of the
// given lengths, repeated; the input is its own key, as in plain Lumpet.
testhost::Stereo<float> modelRender(std::uint64_t k, const ParameterValues& v, float rate,
                                    const testhost::Stereo<float>& input,
                                    const std::vector<std::uint32_t>& lengths);

// The sequence number of the instance's left seed (the right one is the
// next): the one with which the model gives the instance's output bit for
// bit, Lumpet Key's keyed by its input. The instance is activated
// afterwards, its controls as they were, a key left unconnected.
std::uint64_t seedNumber(Instance& instance, float rate = 44100.0f);

}  // namespace lv2host
