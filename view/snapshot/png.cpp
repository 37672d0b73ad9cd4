#include "view/snapshot/png.h"

#include <cstdio>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32Of(&out[start], out.size() - start));
}

// Deflate with the fixed codes and two kinds of match only: a byte repeated
// (distance 1) and a pixel repeated (distance 3). Plenty for a view's flat
// panels, and short; the bit writer puts codes most significant bit first.
class Bits {
public:
    explicit Bits(std::vector<std::uint8_t>& o) : out(o) {}
    void put(std::uint32_t value, int count)  // least significant bit first
    {
        for (int i = 0; i < count; ++i) {
            pending |= ((value >> i) & 1u) << filled;
            if (++filled == 8) {
                out.push_back(static_cast<std::uint8_t>(pending));
                pending = 0;
                filled = 0;
            }
        }
    }
    void code(std::uint32_t value, int count)  // a Huffman code: most significant bit first
    {
        for (int i = count - 1; i >= 0; --i) {
            put(value >> i, 1);
        }
    }
    void flush()
    {
        if (filled > 0) {
            out.push_back(static_cast<std::uint8_t>(pending));
        }
        pending = 0;
        filled = 0;
    }

private:
    std::vector<std::uint8_t>& out;
    std::uint32_t pending = 0;
    int filled = 0;
};

// The fixed literal/length code of a symbol 0..287.
void symbol(Bits& bits, int s)
{
    if (s < 144) {
        bits.code(0x30u + s, 8);
    } else if (s < 256) {
        bits.code(0x190u + (s - 144), 9);
    } else if (s < 280) {
        bits.code(static_cast<std::uint32_t>(s - 256), 7);
    } else {
        bits.code(0xc0u + (s - 280), 8);
    }
}

void deflateRuns(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out)
{
    constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    Bits bits(out);
    bits.put(1, 1);  // the last block
    bits.put(1, 2);  // fixed codes
    std::size_t i = 0;
    while (i < data.size()) {
        int best = 0, bestDistance = 0;
        for (int distance : {1, 3}) {
            if (i < static_cast<std::size_t>(distance)) {
                continue;
            }
            int n = 0;
            while (n < 258 && i + n < data.size() && data[i + n] == data[i + n - distance]) {
                ++n;
            }
            if (n > best) {
                best = n;
                bestDistance = distance;
            }
        }
        if (best < 3) {
            symbol(bits, data[i]);
            ++i;
            continue;
        }
        int k = 28;
        while (kBase[k] > best) {
            --k;
        }
        symbol(bits, 257 + k);
        bits.put(static_cast<std::uint32_t>(best - kBase[k]), kExtra[k]);
        bits.code(bestDistance == 1 ? 0u : 2u, 5);  // distance codes 0 (1) and 2 (3), no extra bits
        i += static_cast<std::size_t>(best);
    }
    symbol(bits, 256);  // the block's end
    bits.flush();
}

}  // namespace

std::uint32_t crc32Of(const std::uint8_t* data, std::size_t size, std::uint32_t crc)
{
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::vector<std::uint8_t> encodePng(const PixelBuffer& p)
{
    // The filtered image: the first row as it is (filter 0), each later one
    // as its difference from the row above (filter 2, "up"), so that what a
    // row repeats of the one above becomes runs of zeros.
    const std::size_t stride = static_cast<std::size_t>(p.width) * 3;
    std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(p.height));
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(p.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(p.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(p.pixels[i]);
    }
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(p.height) * (1 + stride));
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = &rgb[static_cast<std::size_t>(y) * stride];
        raw.push_back(y == 0 ? 0 : 2);
        for (std::size_t i = 0; i < stride; ++i) {
            raw.push_back(static_cast<std::uint8_t>(y == 0 ? row[i] : row[i] - row[i - stride]));
        }
    }
    // zlib: header, one deflate block of runs, Adler-32.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    deflateRuns(raw, z);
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
    return std::fclose(file) == 0 && written;
}
