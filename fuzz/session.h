// One fuzz run: an instance made through the entry point and what the
// harness knows about the calls played on it so far.
#pragma once

#include <limits>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "vst2/interface/aeffect.h"

struct Session {
    AEffect* effect;
    FuzzInput& in;
    // Every finite input sample processed so far had a magnitude of at most
    // 1e6. Enormous samples may legitimately leave a huge (finite) state.
    bool inputsModest = true;
    // Every parameter lay in 0..1 at the last block set-up, where the ramps
    // that the next block starts from were computed. Construction ramps are sane.
    bool lastSetUpInRange = true;
};

// Reports a fault and stops the run, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* what);

// With LUMPET_FUZZ_TRACE set, prints each call played (to replay a finding).
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One processing call on the path the input picks, with its checks.
void playBlock(Session& session);

// Samples of the kind the input picks: zeros, noise of any amplitude, the
// input's own bytes, or awkward values scattered over a quiet background.
template <typename Sample>
void fillSamples(FuzzInput& in, std::vector<Sample>& samples);

// The byte a harness fills a host's buffer with before a call, and the
// check that the bytes past what the call may write still hold it.
constexpr unsigned char kCanary = 0xA5;
inline void checkCanary(const unsigned char* from, std::size_t count, const char* what)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (from[i] != kCanary) {
            fail(what);
        }
    }
}

// A sample rate as a host may pass one as a double (the LV2, VST3 and CLAP
// editions): 0, negative, huge, NaN and infinite among the usual ones.
inline double pickHostRate(FuzzInput& in)
{
    constexpr double kRates[] = {0.0, -1.0, -44100.0, 1.0, 768000.0, 44100.0, 48000.0, 1e300,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), -0.0};
    const std::size_t pick = in.below(sizeof kRates / sizeof kRates[0] + 1);
    return pick < sizeof kRates / sizeof kRates[0] ? kRates[pick] : in.anyDouble();
}

// A state stream as a fuzzed host gives one (the VST3 and CLAP editions):
// for a load the bytes it holds (a whole chunk, a short one, or a long
// run), for both how many bytes a call moves at most (0 too) and the
// position from which every call fails.
struct StreamPlan {
    std::vector<unsigned char> bytes;
    std::size_t perCall = ~std::size_t{0} >> 1;
    std::size_t failAt = ~std::size_t{0};
};

inline StreamPlan pickStreamPlan(FuzzInput& in, bool forReading)
{
    StreamPlan plan;
    if (forReading) {
        const std::uint8_t pick = in.byte();
        std::size_t taken = 0;
        const std::uint8_t* raw = in.bytes(pick < 192 ? 28 : pick < 224 ? pick % 28 : in.u16() % 512, taken);
        plan.bytes.assign(raw, raw + taken);
    }
    const std::uint8_t behaviour = in.byte();
    if (behaviour % 4 == 1) {
        plan.perCall = in.byte() % 8;
    }
    if (behaviour % 8 == 2) {
        plan.failAt = in.byte() % 40;
    }
    return plan;
}

// The LV2 edition: takes lv2_descriptor from the loaded library, then plays
// one instance's life as the input decodes it.
void loadLv2(void* library);
void playLv2(FuzzInput& in);

// The VST3 edition: the factory from the loaded module's entry points, then
// one instance's life (vst3_calls_fuzz.cpp).
void loadVst3(void* library);
void playVst3(FuzzInput& in);

// The CLAP edition: clap_entry initialised with the file's path, then one
// instance's life (clap_calls_fuzz.cpp).
void loadClap(void* library, const char* path);
void playClap(FuzzInput& in);
