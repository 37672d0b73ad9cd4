// The two ends of the real-host render test:
//   host_render_check input FILE [LEAD-IN]  writes the input and prints its frame count
//   host_render_check compare A B TOLERANCE prints how far A and B differ; fails
//                                           when they differ in shape or by more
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

int writeInput(const char* path, std::size_t leadIn)
{
    const testhost::Stereo<float> music = testhost::musicLike(kMusic);
    std::vector<float> samples(2 * leadIn, 0.0f);
    for (std::size_t i = 0; i < kMusic; ++i) {
        samples.push_back(music.left[i]);
        samples.push_back(music.right[i]);
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    const auto frames = static_cast<sf_count_t>(samples.size() / 2);
    const bool whole = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!whole) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(frames));
    return 0;
}

int compare(const char* pathA, const char* pathB, const std::string& toleranceText)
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
    std::fprintf(stderr, "usage: %s input FILE [LEAD-IN] | compare A B TOLERANCE\n", argv[0]);
    return 2;
}
