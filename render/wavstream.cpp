/*
 * Builds a whole WAV header in memory and writes it to a descriptor, with fixed lengths because a
 * stream cannot be patched later. The sample type is looked up first, so an unsupported one throws
 * before any byte goes out. The two put helpers then append tags and numbers in file order.
 */
#include "render/wavstream.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/failure.h"

namespace {

// The lengths a reader takes for "unknown, read to the end": sox's, which
// sox, ffmpeg and libsndfile all read without a complaint.
constexpr std::uint32_t kUnknownDataLength = 0x7ffff000u;
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr int kChannels = 2;

struct SampleType {
    int format;
    std::uint16_t tag;
    std::uint16_t bits;
};
constexpr SampleType kTypes[] = {
    {SF_FORMAT_PCM_U8, kPcm, 8},    {SF_FORMAT_PCM_16, kPcm, 16},   {SF_FORMAT_PCM_24, kPcm, 24},
    {SF_FORMAT_PCM_32, kPcm, 32},   {SF_FORMAT_FLOAT, kFloat, 32},  {SF_FORMAT_DOUBLE, kFloat, 64},
};

// Appends the low `size` bytes, lowest first, whatever the host's byte order: 0x7ffff000 in 4
// bytes becomes 00 f0 ff 7f.
void put(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Copies four characters without the terminating null, so a tag must have at least four.
void put(std::vector<unsigned char>& bytes, const char* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

}  // namespace

void writeStreamHeader(int descriptor, int format, int sampleRate, const std::string& shown)
{
    const SampleType* type = nullptr;
    for (const SampleType& known : kTypes) {
        if ((format & SF_FORMAT_SUBMASK) == known.format) {
            type = &known;
        }
    }
    if (type == nullptr) {
        throw Failure("cannot write " + shown +
                      ": a WAV stream takes integer or float samples; give --format");
    }
    const std::uint32_t frameBytes = kChannels * type->bits / 8u;
    const bool isFloat = type->tag == kFloat;
    // Float samples: the fmt chunk's extension size, and the fact chunk with
    // the frame count, as the format asks of every non-PCM WAV.
    const std::uint32_t fmtSize = isFloat ? 18 : 16;
    // Counts everything after the RIFF size field. Integer samples add 4 + 8 + 16 + 8 = 36 to the
    // data length and float samples 50, and both sums fit in 32 bits.
    const std::uint32_t riffSize = 4 + 8 + fmtSize + (isFloat ? 12 : 0) + 8 + kUnknownDataLength;
    std::vector<unsigned char> bytes;
    put(bytes, "RIFF");
    put(bytes, riffSize, 4);
    put(bytes, "WAVE");
    put(bytes, "fmt ");
    put(bytes, fmtSize, 4);
    put(bytes, type->tag, 2);
    put(bytes, kChannels, 2);
    put(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    put(bytes, static_cast<std::uint32_t>(sampleRate) * frameBytes, 4);
    put(bytes, frameBytes, 2);
    put(bytes, type->bits, 2);
    if (isFloat) {
        put(bytes, 0, 2);
        put(bytes, "fact");
        put(bytes, 4, 4);
        put(bytes, kUnknownDataLength / frameBytes, 4);
    }
    put(bytes, "data");
    put(bytes, kUnknownDataLength, 4);
    std::size_t at = 0;
    // write may take only some of the bytes, so each turn goes on from where the last one stopped.
    while (at < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + at, bytes.size() - at);
        if (written < 0) {
            throw Failure("cannot write " + shown + ": " + std::strerror(errno));
        }
        at += static_cast<std::size_t>(written);
    }
}
