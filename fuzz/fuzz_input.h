// Reads the fuzz input front to back as the choices of a host: numbers,
// texts, byte strings and the awkward values hosts sometimes send. Once the
// input is used up every read gives zeros, so any input decodes.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}

    bool empty() const { return left_ == 0; }
    std::size_t left() const { return left_; }

    std::uint8_t byte();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    // A choice among n (n > 0) from one byte, or two when n exceeds 256.
    std::size_t below(std::size_t n);

    // Up to `count` bytes taken from the input as they are; `taken` says how many.
    const std::uint8_t* bytes(std::size_t count, std::size_t& taken);

    // Often one of the values that break arithmetic (NaN, infinities, the
    // extremes, subnormals, signed zeros, 1e300), else any bit pattern or a
    // plain value in 0..1.
    float anyFloat();
    double anyDouble();

private:
    const std::uint8_t* data_;
    std::size_t left_;
};
