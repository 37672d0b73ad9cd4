// Windows hosts run the x87 unit at 53-bit precision, mingw's own programs at
// 64-bit, and a host may set any rounding too. mingw's pow gives different
// results at each, so the plug-in computes at a setting of its own: the same
// block comes out the same bits under every host setting, and the host finds
// its own control word and exception flags again when the call returns. This
// program is linked with CRT_fp8.o, so it starts at 53-bit as the hosts do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/plugin_host.h"

namespace {

unsigned short controlWord()
{
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

void setControlWord(unsigned short word)
{
    __asm__ volatile("fldcw %0" : : "m"(word));
}

// The sticky exception flags of the status word (invalid ... precision).
unsigned short exceptionFlags()
{
    unsigned short status = 0;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return status & 0x3F;
}

void clearExceptionFlags()
{
    __asm__ volatile("fnclex");
}

// The precision the x87 unit rounds to, seen in its own arithmetic: 1 + 2^-60
// differs from 1 only with a 64-bit significand.
int x87PrecisionBits()
{
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    volatile long double sum = one + tiny;
    return sum != one ? 64 : 53;
}

constexpr unsigned short kWindowsHost = 0x027F;  // 53-bit, nearest, all masked
constexpr unsigned short kMingwStart = 0x037F;   // 64-bit, nearest, all masked
constexpr unsigned short kOddHost = 0x0C7F;      // 24-bit, towards zero, all masked

struct Setting {
    float values[7];
    float sampleRate;
};

// Every block's set-up calls pow with these; none of them is exact.
const Setting kSettings[] = {
    {{0.21f, 0.83f, 0.37f, 0.7f, 0.4f, 0.35f, 0.9f}, 48000.0f},
    {{0.66f, 0.12f, 0.91f, 0.2f, 0.93f, 0.8f, 0.5f}, 96000.0f},
    {{0.03f, 0.5f, 0.55f, 0.45f, 0.1f, 0.6f, 1.0f}, 22050.0f},
    {{0.4f, 0.61f, 0.18f, 0.9f, 0.77f, 0.5f, 0.7f}, 44100.0f},
};

struct Outputs {
    std::vector<float> single;
    std::vector<double> wide;
};

// A fresh instance with the same rand() seeds every time, run at the given
// host setting on both paths, checking after each call that the host's
// control word is back and that its exception flags are its own (clear).
Outputs runAt(unsigned short hostWord, const Setting& setting)
{
    std::srand(99);  // the instance draws its dither seeds from rand()
    testhost::Effect effect;
    effect.setSampleRate(setting.sampleRate);
    for (int i = 0; i < 7; ++i) {
        effect.setParameter(i, setting.values[i]);
    }
    const testhost::Stereo<float> input = testhost::musicLike(4096, 3);
    Outputs out;
    const unsigned short testWord = controlWord();
    setControlWord(hostWord);
    for (std::size_t at = 0; at < input.frames(); at += 512) {
        std::vector<float> inL(input.left.begin() + at, input.left.begin() + at + 512);
        std::vector<float> inR(input.right.begin() + at, input.right.begin() + at + 512);
        std::vector<float> l, r;
        clearExceptionFlags();
        effect.process(inL, inR, l, r);
        EXPECT_EQ(controlWord(), hostWord) << "after processReplacing";
        EXPECT_EQ(exceptionFlags(), 0) << "after processReplacing";
        out.single.insert(out.single.end(), l.begin(), l.end());
        out.single.insert(out.single.end(), r.begin(), r.end());

        std::vector<double> wideL(inL.begin(), inL.end()), wideR(inR.begin(), inR.end());
        std::vector<double> dl, dr;
        clearExceptionFlags();
        effect.process(wideL, wideR, dl, dr);
        EXPECT_EQ(controlWord(), hostWord) << "after processDoubleReplacing";
        EXPECT_EQ(exceptionFlags(), 0) << "after processDoubleReplacing";
        out.wide.insert(out.wide.end(), dl.begin(), dl.end());
        out.wide.insert(out.wide.end(), dr.begin(), dr.end());
    }
    setControlWord(testWord);
    return out;
}

template <typename Sample>
std::size_t differingSamples(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        count += std::memcmp(&a[i], &b[i], sizeof(Sample)) != 0 ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST(HostPrecision, TheTestHostStartsAsWindowsHostsDo)
{
    EXPECT_EQ(controlWord(), kWindowsHost);
    EXPECT_EQ(x87PrecisionBits(), 53);
    setControlWord(kMingwStart);
    EXPECT_EQ(x87PrecisionBits(), 64);  // the probe tells the two apart
    setControlWord(kWindowsHost);
}

TEST(HostPrecision, EveryHostSettingGivesTheSameBlocksAndGetsItsOwnEnvironmentBack)
{
    for (const Setting& setting : kSettings) {
        const Outputs reference = runAt(kWindowsHost, setting);
        for (unsigned short hostWord : {kMingwStart, kOddHost, kWindowsHost}) {
            const Outputs other = runAt(hostWord, setting);
            EXPECT_EQ(differingSamples(reference.single, other.single), 0u)
                << "32-bit path, host word " << std::hex << hostWord << ", rate "
                << setting.sampleRate;
            EXPECT_EQ(differingSamples(reference.wide, other.wide), 0u)
                << "64-bit path, host word " << std::hex << hostWord << ", rate "
                << setting.sampleRate;
        }
    }
}
