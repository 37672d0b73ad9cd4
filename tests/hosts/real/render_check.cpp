// The two ends of the real-host render test:
//   host_render_check input FILE [LEAD-IN]  writes the input and prints its frame count
//   host_render_check compare A B TOLERANCE prints how far A and B differ; fails
//                                           when they differ in shape or by more
// and of the keyed one (Lumpet Key, whose envelope follows a key):
//   host_render_check key FILE              writes a key as long as the input: bursts
//                                           of a low tone with silence between
//   host_render_check keyed INPUT KEY BLOCK OUTPUT N=VALUE...
//                                           renders INPUT through the engine keyed by
//                                           KEY ("none": a key of zeros) in blocks of
//                                           BLOCK, parameter N set to VALUE
//   host_render_check apart A B LEAST       fails unless A and B differ by LEAST or more
// Both files are stereo 32-bit float WAV at 44.1 kHz. A plain TOLERANCE is
// an absolute difference; one such as "2ulp" counts float units at the peak
// (the spacing of floats just above the larger peak of the two). That is the
// scale of what two instances of the 32-bit path differ by: each dithers by
// under one unit of its sample either way with noise seeds of its own, and
// turns exact silence into noise of that size from the same seeds, which the
// filter carries on into the samples after it.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/host_value.h"
#include "engine/engine.h"
#include "tests/support/plugin_host.h"

namespace {

constexpr int kRate = 44100;
// By default the input starts with silence, so that a host's silent periods
// before an export and the first block of a fresh instance both meet
// silence only. Without it the first block, where the control ramps start
// from the engine's initial values, shows the block size a host runs.
constexpr std::size_t kLeadIn = 8192;
constexpr std::size_t kMusic = 2 * kRate;

struct Audio {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};

bool read(const char* path, Audio& audio)
{
    SNDFILE* file = sf_open(path, SFM_READ, &audio.info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    audio.samples.resize(static_cast<std::size_t>(audio.info.frames * audio.info.channels));
    const sf_count_t got = sf_readf_float(file, audio.samples.data(), audio.info.frames);
    sf_close(file);
    return got == audio.info.frames;
}

bool write(const char* path, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples.size() / 2);
    const bool whole = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!whole) {
        std::fprintf(stderr, "cannot write %s\n", path);
    }
    return whole;
}

int writeInput(const char* path, std::size_t leadIn)
{
    const testhost::Stereo<float> music = testhost::musicLike(kMusic);
    std::vector<float> samples(2 * leadIn, 0.0f);
    for (std::size_t i = 0; i < kMusic; ++i) {
        samples.push_back(music.left[i]);
        samples.push_back(music.right[i]);
    }
    if (!write(path, samples)) {
        return 1;
    }
    const auto frames = static_cast<long long>(samples.size() / 2);
    std::printf("%lld\n", frames);
    return 0;
}

// After the input's lead-in, a quarter second of a 70 Hz tone (right
// quieter) every three quarters, the rest exact zeros.
int writeKey(const char* path)
{
    std::vector<float> samples(2 * (kLeadIn + kMusic), 0.0f);
    for (std::size_t i = 0; i < kMusic; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double tone = std::fmod(t, 0.75) < 0.25 ? 0.8 * std::sin(2.0 * M_PI * 70.0 * t) : 0.0;
        samples[2 * (kLeadIn + i)] = static_cast<float>(tone);
        samples[2 * (kLeadIn + i) + 1] = static_cast<float>(0.6 * tone);
    }
    return write(path, samples) ? 0 : 1;
}

// The engine's 32-bit path, as a host's instance runs it, over INPUT keyed
// by KEY (or by a key of zeros, as a host hands over an unused key input).
int renderKeyed(const char* inputPath, const char* keyPath, const char* blockText, const char* outputPath,
                char** settings, int count)
{
    Audio input, key;
    const bool silentKey = std::string(keyPath) == "none";
    if (!read(inputPath, input) || (!silentKey && !read(keyPath, key))) {
        return 1;
    }
    const std::size_t frames = static_cast<std::size_t>(input.info.frames);
    if (input.info.channels != 2 || (!silentKey && (key.info.channels != 2 || key.info.frames != input.info.frames))) {
        std::fprintf(stderr, "the input and the key must be stereo and as long as each other\n");
        return 1;
    }
    const std::size_t block = std::strtoul(blockText, nullptr, 10);
    ParameterValues values = defaultParameterValues();
    for (int n = 0; n < count; ++n) {
        unsigned id = 0;
        double value = 0.0;
        if (block == 0 || std::sscanf(settings[n], "%u=%lf", &id, &value) != 2 || id >= static_cast<unsigned>(kNumParameters)) {
            std::fprintf(stderr, "not a block size or not N=VALUE: %s %s\n", blockText, settings[n]);
            return 2;
        }
        applyHostValue(values, id, value);
    }
    testhost::Stereo<float> in(frames), keys(frames), out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        in.left[i] = input.samples[2 * i];
        in.right[i] = input.samples[2 * i + 1];
        keys.left[i] = silentKey ? 0.0f : key.samples[2 * i];
        keys.right[i] = silentKey ? 0.0f : key.samples[2 * i + 1];
    }
    EngineState engine = initialEngineState(0x12345678u, 0x9abcdef1u);
    for (std::size_t at = 0; at < frames; at += block) {
        const float* ins[2] = {in.left.data() + at, in.right.data() + at};
        const float* keyChannels[2] = {keys.left.data() + at, keys.right.data() + at};
        float* outs[2] = {out.left.data() + at, out.right.data() + at};
        processBlock(engine, values, static_cast<float>(kRate), ins, outs,
                     static_cast<std::int32_t>(std::min(block, frames - at)), keyChannels);
    }
    std::vector<float> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = out.left[i];
        samples[2 * i + 1] = out.right[i];
    }
    return write(outputPath, samples) ? 0 : 1;
}

int compare(const char* pathA, const char* pathB, const std::string& toleranceText, bool apart = false)
{
    char* end = nullptr;
    const double tolerance = std::strtod(toleranceText.c_str(), &end);
    const std::string unit = end;
    if (end == toleranceText.c_str() || !(unit.empty() || unit == "ulp")) {
        std::fprintf(stderr, "not a tolerance: %s\n", toleranceText.c_str());
        return 2;
    }
    Audio a, b;
    if (!read(pathA, a) || !read(pathB, b)) {
        return 1;
    }
    if (a.info.channels != 2 || b.info.channels != 2 || a.info.samplerate != b.info.samplerate ||
        a.info.frames != b.info.frames) {
        std::printf("shapes differ: %lld frames x %d channels at %d Hz against %lld x %d at %d Hz\n",
                    static_cast<long long>(a.info.frames), a.info.channels, a.info.samplerate,
                    static_cast<long long>(b.info.frames), b.info.channels, b.info.samplerate);
        return 1;
    }
    double peak = 0.0, otherPeak = 0.0, largest = 0.0, squares = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        const double difference = std::fabs(static_cast<double>(a.samples[i]) - b.samples[i]);
        peak = std::fmax(peak, std::fabs(a.samples[i]));
        otherPeak = std::fmax(otherPeak, std::fabs(b.samples[i]));
        squares += difference * difference;
        if (!(difference <= largest)) {  // NaN counts as the largest
            largest = difference;
            at = i / 2;
        }
    }
    const double rms = std::sqrt(squares / static_cast<double>(a.samples.size()));
    const double peakUnit = testhost::floatUnit(std::fmax(peak, otherPeak));
    const double allowed = unit == "ulp" ? tolerance * peakUnit : tolerance;
    std::printf("%lld frames, peak %.6g; largest difference %.3g (%.3g float units at the peak) "
                "at frame %zu, rms %.3g (tolerance %s)\n",
                static_cast<long long>(a.info.frames), peak, largest, largest / peakUnit, at, rms,
                toleranceText.c_str());
    // A silent render would agree with a silent reference: the peak must be real.
    if (peak < 0.01) {
        std::printf("the render is silent\n");
        return 1;
    }
    if (apart) {
        return largest >= allowed ? 0 : 1;
    }
    return largest <= allowed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "input" && (argc == 3 || argc == 4)) {
        return writeInput(argv[2], argc == 4 ? std::strtoul(argv[3], nullptr, 10) : kLeadIn);
    }
    if (command == "compare" && argc == 5) {
        return compare(argv[2], argv[3], argv[4]);
    }
    if (command == "key" && argc == 3) {
        return writeKey(argv[2]);
    }
    if (command == "keyed" && argc >= 6) {
        return renderKeyed(argv[2], argv[3], argv[4], argv[5], argv + 6, argc - 6);
    }
    if (command == "apart" && argc == 5) {
        return compare(argv[2], argv[3], argv[4], true);
    }
    std::fprintf(stderr,
                 "usage: %s input FILE [LEAD-IN] | compare A B TOLERANCE | key FILE | "
                 "keyed INPUT KEY|none BLOCK OUTPUT N=VALUE... | apart A B LEAST\n",
                 argv[0]);
    return 2;
}
