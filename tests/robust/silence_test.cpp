// A minute of exact zeros through the built library on both paths: no output
// sample is ever subnormal, so neither are the states that drive them.
#include <gtest/gtest.h>

#include "tests/robust/robust_support.h"

using robust::Block;
using testhost::Effect;

namespace {

template <typename Sample>
void playSilence(const float* values, float rate, double seconds)
{
    Effect effect;
    robust::setAll(effect, values);
    effect.setSampleRate(rate);
    Block<Sample> block(1024);  // inputs stay zero
    const long blocks = static_cast<long>(seconds * rate) / 1024;
    for (long b = 0; b < blocks; ++b) {
        block.run(effect, 1024);
        ASSERT_EQ(block.firstAbnormal(1024), -1) << "block " << b;
    }
}

}  // namespace

TEST(Silence, AMinuteOfZerosGivesNoSubnormalOutputOnEitherPath)
{
    const float defaults[7] = {0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    const float slowResonant[7] = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    playSilence<float>(defaults, 44100.0f, 60.0);
    playSilence<double>(defaults, 44100.0f, 60.0);
    playSilence<float>(slowResonant, 96000.0f, 30.0);
    playSilence<double>(slowResonant, 96000.0f, 30.0);
}
