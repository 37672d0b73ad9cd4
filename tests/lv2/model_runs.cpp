/*
 * Renders input through the reference model and finds the seeds an instance runs with.
 * seedNumber() first renders a short probe on the instance at default settings. It then tries seed
 * numbers from 0 until modelRender() gives the same bits, and returns that number for use in
 * longer comparisons.
 */
#include "tests/lv2/model_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/seeds.h"

namespace lv2host {

using testhost::Stereo;

bool sameBits(const Stereo<float>& a, const Stereo<float>& b)
{
    // The frame counts are compared first, so memcmp never reads past the shorter one. Comparing
    // bytes tells -0 from +0 and lets identical NaNs match.
    return a.frames() == b.frames() &&
           std::memcmp(a.left.data(), b.left.data(), a.frames() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.frames() * sizeof(float)) == 0;
}

reference::Parameters modelParameters(const ParameterValues& v)
{
    return {v.attack, v.release, v.baseFrq, v.moveFrq, v.baseRes, v.moveRes, v.output};
}

Stereo<float> modelRender(std::uint64_t k, const ParameterValues& v, float rate,
                          const Stereo<float>& input, const std::vector<std::uint32_t>& lengths)
{
    reference::Engine model(seedAt(k), seedAt(k + 1));
    model.parameters = modelParameters(v);
    model.sampleRate = rate;
    Stereo<float> output = input;
    std::size_t at = 0;
    for (std::size_t n = 0; at < input.frames(); ++n) {
        const int frames = static_cast<int>(
            std::min<std::size_t>(lengths[n % lengths.size()], input.frames() - at));
        model.processFloat(output.left.data() + at, output.right.data() + at, frames);
        at += frames;
    }
    return output;
}

std::uint64_t seedNumber(Instance& instance, float rate)
{
    ParameterValues kept{};
    for (const ParameterInfo& info : kParameterTable) {
        kept.*info.field = instance.controls[info.index];
    }
    instance.set(defaultParameterValues());
    instance.activate();
    const Stereo<float> probe = testhost::musicLike(64, 9);
    const Stereo<float> output = instance.render(probe, {64}, instance.keyed() ? &probe : nullptr);
    // The probe is local: without this the key ports would point at freed memory after the return.
    if (instance.keyed()) {
        instance.connectKey(nullptr, nullptr);
    }
    // Starts the history and noise seeds over, so the caller's next render can match the model at
    // k from its first frame.
    instance.activate();
    instance.set(kept);
    for (std::uint64_t k = 0; k < 20000; ++k) {
        if (sameBits(modelRender(k, defaultParameterValues(), rate, probe, {64}), output)) {
            return k;
        }
    }
    ADD_FAILURE() << "the instance's seeds are none of the first 20000 of the sequence";
    return 0;
}

}  // namespace lv2host
