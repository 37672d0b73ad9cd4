/*
 * Decodes numbers from a byte cursor, data_ and left_, that every read moves forward. The wider
 * reads are all built on byte(), while bytes() moves the cursor itself. What a call yields thus
 * depends on the reads before it, so reordering calls changes how a stored input decodes.
 */
#include "fuzz/fuzz_input.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// 0.0 must stay first: used-up input picks case 0 and index 0, so anyFloat() and anyDouble() then
// give zero.
constexpr double kAwkward[] = {
    0.0,      -0.0,     1.0,     -1.0,     0.5,     0.25,    1e6,
    -1e6,     2.5,      -0.25,   1e30,     -1e30,   1e-30,   1e-45,
    1e300,    -1e300,   1e-310,  FLT_MAX,  -FLT_MAX, FLT_MIN, DBL_MAX,
    -DBL_MAX, DBL_MIN,  44100.0, 768000.0, 0.999999,
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<float>::denorm_min(),
};
constexpr std::size_t kAwkwardCount = sizeof kAwkward / sizeof kAwkward[0];

}  // namespace

std::uint8_t FuzzInput::byte()
{
    if (left_ == 0) {
        return 0;
    }
    --left_;
    return *data_++;
}

std::uint16_t FuzzInput::u16()
{
    // Read in its own statement, as the operands of | have no fixed order; bytes 34 12 give
    // 0x1234.
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::uint32_t FuzzInput::u32()
{
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

std::uint64_t FuzzInput::u64()
{
    const std::uint64_t low = u32();
    return low | (static_cast<std::uint64_t>(u32()) << 32);
}

std::size_t FuzzInput::below(std::size_t n)
{
    return (n <= 256 ? byte() : u16()) % n;
}

const std::uint8_t* FuzzInput::bytes(std::size_t count, std::size_t& taken)
{
    // Clamped to what is left; the result points into the input itself, without a terminator.
    taken = count < left_ ? count : left_;
    const std::uint8_t* start = data_;
    data_ += taken;
    left_ -= taken;
    return start;
}

float FuzzInput::anyFloat()
{
    switch (byte() % 4) {
    case 0:
        return static_cast<float>(kAwkward[below(kAwkwardCount)]);
    case 1: {
        const std::uint32_t bits = u32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default:
        return static_cast<float>(u16()) / 65535.0f;  // a value in 0..1
    }
}

double FuzzInput::anyDouble()
{
    switch (byte() % 4) {
    case 0:
        return kAwkward[below(kAwkwardCount)];
    case 1: {
        const std::uint64_t bits = u64();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default:
        // 0 gives -1, and 65535 gives 2 - 1 = 1.
        return static_cast<double>(u16()) / 32767.5 - 1.0;  // a value in -1..1
    }
}
