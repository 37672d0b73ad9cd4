// Thousands of instances made, used and closed through the built library,
// a few alive at a time. Run under valgrind (and, in the sanitizer build,
// under LeakSanitizer) it shows that nothing leaks and nothing is touched
// after it is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/robust/robust_support.h"

using robust::Block;
using testhost::Effect;

namespace {

int instanceCount()
{
    const char* count = std::getenv("LUMPET_INSTANCES");
    return count != nullptr ? std::atoi(count) : 3000;
}

// One instance's life: everything a host asks of it, then effClose.
void use(Effect& effect, Block<float>& narrow, Block<double>& wide, int n)
{
    effect.setSampleRate(n % 2 == 0 ? 44100.0f : 96000.0f);
    effect.dispatch(effMainsChanged, 0, 1);
    for (VstInt32 i = 0; i < 7; ++i) {
        EXPECT_FALSE(effect.text(effGetParamName, i).empty());
        effect.text(effGetParamDisplay, i);
        effect.setParameter(i, static_cast<float>((n + i) % 10) / 9.0f);
    }
    effect.text(effGetEffectName);
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, const_cast<char*>("x2in2out")), 1);
    const std::vector<unsigned char> saved = effect.chunk(n % 2 == 0);
    effect.setChunk(saved);
    narrow.run(effect, 64);
    wide.run(effect, 64);
    effect.dispatch(effMainsChanged, 0, 0);
}

}  // namespace

TEST(Lifecycle, ThousandsOfInstancesMadeUsedAndClosed)
{
    Block<float> narrow(64);
    Block<double> wide(64);
    std::uint32_t seed = 1;
    robust::fillNoise(narrow.inL, seed);
    robust::fillNoise(narrow.inR, seed);
    robust::fillNoise(wide.inL, seed);
    robust::fillNoise(wide.inR, seed);

    std::unique_ptr<Effect> alive[4];
    const int count = instanceCount();
    for (int n = 0; n < count; ++n) {
        std::unique_ptr<Effect>& slot = alive[(n * 7) % 4];
        slot = std::make_unique<Effect>();  // the one there before is closed
        ASSERT_NE(slot->record(), nullptr);
        use(*slot, narrow, wide, n);
    }
}
