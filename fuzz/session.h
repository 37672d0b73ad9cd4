// One fuzz run: an instance made through the entry point and what the
// harness knows about the calls played on it so far.
#pragma once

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

// The LV2 edition: takes lv2_descriptor from the loaded library, then plays
// one instance's life as the input decodes it.
void loadLv2(void* library);
void playLv2(FuzzInput& in);
