// The two ends of the real-host render test:
//   host_render_check input FILE            writes the input and prints its frame count
//   host_render_check compare A B TOLERANCE prints how far A and B differ; fails
//                                           when they differ in shape or by more
// Both files are stereo 32-bit float WAV at 44.1 kHz. A TOLERANCE such as
// "2ulp" counts in float units at each sample's magnitude (the spacing of
// floats just above the larger of the two), where the dither lives; a plain
// number is an absolute difference.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"

namespace {

constexpr int kRate = 44100;
// The input starts with silence, so that a host's silent periods before an
// export and the first block of a fresh instance both meet silence only.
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

int writeInput(const char* path)
{
    const testhost::Stereo<float> music = testhost::musicLike(kMusic);
    std::vector<float> samples(2 * kLeadIn, 0.0f);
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

// Spacing of floats just above the magnitude of x.
double floatUnit(double x)
{
    const float f = static_cast<float>(std::fabs(x));
    return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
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
    const bool inUnits = unit == "ulp";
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
    double peak = 0.0, largest = 0.0, largestUnits = 0.0, squares = 0.0;
    std::size_t at = 0;
    bool within = true;
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        const double x = a.samples[i], y = b.samples[i];
        const double difference = std::fabs(x - y);
        const double units = difference / floatUnit(std::fmax(std::fabs(x), std::fabs(y)));
        peak = std::fmax(peak, std::fabs(x));
        squares += difference * difference;
        largestUnits = std::fmax(largestUnits, units);
        if (!(difference <= largest)) {  // NaN counts as the largest
            largest = difference;
            at = i / 2;
        }
        within = within && (inUnits ? units <= tolerance : difference <= tolerance);  // false on NaN
    }
    const double rms = std::sqrt(squares / static_cast<double>(a.samples.size()));
    std::printf("%lld frames, peak %.6g; largest difference %.3g at frame %zu (%.3g float units "
                "at most), rms %.3g (tolerance %s)\n",
                static_cast<long long>(a.info.frames), peak, largest, at, largestUnits, rms,
                toleranceText.c_str());
    // A silent render would agree with a silent reference: the peak must be real.
    if (peak < 0.01) {
        std::printf("the render is silent\n");
        return 1;
    }
    return within ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "input" && argc == 3) {
        return writeInput(argv[2]);
    }
    if (command == "compare" && argc == 5) {
        return compare(argv[2], argv[3], argv[4]);
    }
    std::fprintf(stderr, "usage: %s input FILE | compare A B TOLERANCE\n", argv[0]);
    return 2;
}
