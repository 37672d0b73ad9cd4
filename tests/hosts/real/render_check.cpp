// The two ends of the real-host render test:
//   host_render_check input FILE [LEAD-IN]  writes the input and prints its frame count
//   host_render_check key FILE burst|silent [LEAD-IN]
//                                           writes a key as long as the input: silence,
//                                           or with a burst in both channels while the
//                                           music plays; prints the burst's first and
//                                           end frame
//   host_render_check join MAIN KEY OUT     writes MAIN's two channels, then KEY's, into
//                                           OUT: the four inputs of a keyed plug-in
//   host_render_check compare A B TOLERANCE prints how far A and B differ; fails
//                                           when they differ in shape or by more
//   host_render_check differs A B AMOUNT    fails unless A and B differ by AMOUNT or more
//   host_render_check follows KEYED UNKEYED FROM TO TOLERANCE
//                                           fails unless the two agree within TOLERANCE
//                                           before frame FROM and differ by 0.05 or more
//                                           from FROM to TO: the key moved the filter
// Compared files are stereo 32-bit float WAV at 44.1 kHz. A plain TOLERANCE is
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
// The key's burst, from the start of the music: after the envelope has
// settled on the silent key, and ending a while before the music does.
constexpr std::size_t kBurstFrom = kRate / 2, kBurstTo = kRate;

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

bool write(const char* path, const std::vector<float>& samples, int channels)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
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
    if (!write(path, samples, 2)) {
        return 1;
    }
    std::printf("%zu\n", samples.size() / 2);
    return 0;
}

int writeKey(const char* path, const std::string& kind, std::size_t leadIn)
{
    if (kind != "burst" && kind != "silent") {
        std::fprintf(stderr, "no key %s (burst or silent)\n", kind.c_str());
        return 2;
    }
    std::vector<float> samples(2 * (leadIn + kMusic), 0.0f);
    for (std::size_t i = kBurstFrom; kind == "burst" && i < kBurstTo; ++i) {
        const double t = static_cast<double>(i);
        samples[2 * (leadIn + i)] = static_cast<float>(0.8 * std::sin(0.05 * t));
        samples[2 * (leadIn + i) + 1] = static_cast<float>(0.7 * std::sin(0.031 * t));
    }
    if (!write(path, samples, 2)) {
        return 1;
    }
    std::printf("%zu %zu\n", leadIn + kBurstFrom, leadIn + kBurstTo);
    return 0;
}

int join(const char* mainPath, const char* keyPath, const char* path)
{
    Audio main, key;
    if (!read(mainPath, main) || !read(keyPath, key)) {
        return 1;
    }
    if (main.info.channels != 2 || key.info.channels != 2 || main.info.frames != key.info.frames) {
        std::fprintf(stderr, "%s and %s are not two stereo files of one length\n", mainPath, keyPath);
        return 1;
    }
    std::vector<float> samples;
    for (std::size_t i = 0; i < main.samples.size(); i += 2) {
        samples.insert(samples.end(), {main.samples[i], main.samples[i + 1], key.samples[i], key.samples[i + 1]});
    }
    return write(path, samples, 4) ? 0 : 1;
}

// A tolerance: "N" absolute or "Nulp" in float units at the peak.
struct Tolerance {
    double amount;
    bool inUnits;
};

bool parse(const std::string& text, Tolerance& tolerance)
{
    char* end = nullptr;
    tolerance.amount = std::strtod(text.c_str(), &end);
    const std::string unit = end;
    tolerance.inUnits = unit == "ulp";
    if (end == text.c_str() || !(unit.empty() || tolerance.inUnits)) {
        std::fprintf(stderr, "not a tolerance: %s\n", text.c_str());
        return false;
    }
    return true;
}

// Two stereo renders of one shape, the first one not silent.
struct Pair {
    Audio a, b;
    double peakA = 0.0;
    double peakUnit = 0.0;  // the float unit at the larger peak
};

bool readPair(const char* pathA, const char* pathB, Pair& pair)
{
    if (!read(pathA, pair.a) || !read(pathB, pair.b)) {
        return false;
    }
    const SF_INFO &a = pair.a.info, &b = pair.b.info;
    if (a.channels != 2 || b.channels != 2 || a.samplerate != b.samplerate || a.frames != b.frames) {
        std::printf("shapes differ: %lld frames x %d channels at %d Hz against %lld x %d at %d Hz\n",
                    static_cast<long long>(a.frames), a.channels, a.samplerate,
                    static_cast<long long>(b.frames), b.channels, b.samplerate);
        return false;
    }
    double peakA = 0.0, peakB = 0.0;
    for (std::size_t i = 0; i < pair.a.samples.size(); ++i) {
        peakA = std::fmax(peakA, std::fabs(pair.a.samples[i]));
        peakB = std::fmax(peakB, std::fabs(pair.b.samples[i]));
    }
    pair.peakA = peakA;
    pair.peakUnit = testhost::floatUnit(std::fmax(peakA, peakB));
    // A silent render would agree with a silent reference: the peak must be real.
    if (peakA < 0.01) {
        std::printf("%s is silent\n", pathA);
        return false;
    }
    return true;
}

struct Difference {
    double largest = 0.0;
    std::size_t at = 0;  // the frame
    double rms = 0.0;
};

// Over frames [from, to).
Difference difference(const Pair& pair, std::size_t from, std::size_t to)
{
    Difference d;
    double squares = 0.0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i) {
        const double x = std::fabs(static_cast<double>(pair.a.samples[i]) - pair.b.samples[i]);
        squares += x * x;
        if (!(x <= d.largest)) {  // NaN counts as the largest
            d.largest = x;
            d.at = i / 2;
        }
    }
    d.rms = to > from ? std::sqrt(squares / static_cast<double>(2 * (to - from))) : 0.0;
    return d;
}

std::size_t frames(const Pair& pair)
{
    return static_cast<std::size_t>(pair.a.info.frames);
}

int compare(const char* pathA, const char* pathB, const std::string& toleranceText)
{
    Tolerance tolerance{};
    Pair pair;
    if (!parse(toleranceText, tolerance)) {
        return 2;
    }
    if (!readPair(pathA, pathB, pair)) {
        return 1;
    }
    const Difference d = difference(pair, 0, frames(pair));
    const double allowed = tolerance.inUnits ? tolerance.amount * pair.peakUnit : tolerance.amount;
    std::printf("%zu frames, peak %.6g; largest difference %.3g (%.3g float units at the peak) "
                "at frame %zu, rms %.3g (tolerance %s)\n",
                frames(pair), pair.peakA, d.largest, d.largest / pair.peakUnit, d.at, d.rms,
                toleranceText.c_str());
    return d.largest <= allowed ? 0 : 1;
}

int differs(const char* pathA, const char* pathB, double amount)
{
    Pair pair;
    if (!readPair(pathA, pathB, pair)) {
        return 1;
    }
    const Difference d = difference(pair, 0, frames(pair));
    std::printf("%zu frames; largest difference %.3g at frame %zu, rms %.3g (at least %g wanted)\n",
                frames(pair), d.largest, d.at, d.rms, amount);
    return d.largest >= amount ? 0 : 1;
}

int follows(const char* keyedPath, const char* unkeyedPath, std::size_t from, std::size_t to,
            const std::string& toleranceText)
{
    constexpr double kMoved = 0.05;
    Tolerance tolerance{};
    Pair pair;
    if (!parse(toleranceText, tolerance)) {
        return 2;
    }
    if (!readPair(keyedPath, unkeyedPath, pair)) {
        return 1;
    }
    if (!(from < to && to <= frames(pair))) {
        std::printf("the burst %zu to %zu is not within the %zu frames\n", from, to, frames(pair));
        return 1;
    }
    const Difference before = difference(pair, 0, from), during = difference(pair, from, to);
    const double allowed = tolerance.inUnits ? tolerance.amount * pair.peakUnit : tolerance.amount;
    std::printf("before the burst: largest difference %.3g at frame %zu (tolerance %s); "
                "during it: largest %.3g at frame %zu, rms %.3g (at least %g wanted)\n",
                before.largest, before.at, toleranceText.c_str(), during.largest, during.at,
                during.rms, kMoved);
    return before.largest <= allowed && during.largest >= kMoved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "input" && (argc == 3 || argc == 4)) {
        return writeInput(argv[2], argc == 4 ? std::strtoul(argv[3], nullptr, 10) : kLeadIn);
    }
    if (command == "key" && (argc == 4 || argc == 5)) {
        return writeKey(argv[2], argv[3], argc == 5 ? std::strtoul(argv[4], nullptr, 10) : kLeadIn);
    }
    if (command == "join" && argc == 5) {
        return join(argv[2], argv[3], argv[4]);
    }
    if (command == "compare" && argc == 5) {
        return compare(argv[2], argv[3], argv[4]);
    }
    if (command == "differs" && argc == 5) {
        return differs(argv[2], argv[3], std::strtod(argv[4], nullptr));
    }
    if (command == "follows" && argc == 7) {
        return follows(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10),
                       std::strtoul(argv[5], nullptr, 10), argv[6]);
    }
    std::fprintf(stderr,
                 "usage: %s input FILE [LEAD-IN] | key FILE burst|silent [LEAD-IN] | "
                 "join MAIN KEY OUT | compare A B TOLERANCE | differs A B AMOUNT | "
                 "follows KEYED UNKEYED FROM TO TOLERANCE\n",
                 argv[0]);
    return 2;
}
