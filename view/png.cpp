/*
 * Turns a PixelBuffer into PNG bytes in memory, then into a file. encodePng lays out the raw rows,
 * wraps them as a zlib stream and frames three chunks through chunk, which adds each length and
 * checksum; writePng opens its file only once the whole image is encoded.
 */
#include "view/png.h"

#include <cstdio>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// The CRC covers the type and the data but not the length, so start is taken after the length is
// written. type needs at least four characters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32Of(&out[start], out.size() - start));
}

}  // namespace

// Passing an earlier result as crc continues that checksum over the next bytes, because the
// inversion here undoes the one at the earlier return; 0 begins a new one.
std::uint32_t crc32Of(const std::uint8_t* data, std::size_t size, std::uint32_t crc)
{
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::vector<std::uint8_t> encodePng(const PixelBuffer& p)
{
    // The raw image: each row a filter byte 0 and then R, G, B per pixel.
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(p.height) * (1 + 3 * p.width));
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            raw.push_back(static_cast<std::uint8_t>(c >> 16));
            raw.push_back(static_cast<std::uint8_t>(c >> 8));
            raw.push_back(static_cast<std::uint8_t>(c));
        }
    }
    // zlib: header, stored deflate blocks of at most 65535 bytes, Adler-32.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    // Tested at the end so that even empty input gets its one final block.
    do {
        const std::size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        // 1 marks the last block: 100000 raw bytes become 65535 with flag 0, then 34465 with flag
        // 1.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // The Adler-32 sum runs over the raw bytes, not the blocks, and is stored high byte first,
    // unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    put32(z, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(p.width));
    put32(header, static_cast<std::uint32_t>(p.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const PixelBuffer& pixels, const char* path)
{
    const std::vector<std::uint8_t> bytes = encodePng(pixels);
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and its own failure to
    // flush counts too.
    return std::fclose(file) == 0 && written;
}
