// The capability strings that canDo answers 1 for: a small ordered set that
// owns its strings, ordered by unsigned bytes over the common length with a
// prefix first, and searched without building a string.
#pragma once

#include <cstddef>
#include <string_view>

class CapabilitySet {
public:
    CapabilitySet() = default;
    ~CapabilitySet();
    CapabilitySet(const CapabilitySet&) = delete;
    CapabilitySet& operator=(const CapabilitySet&) = delete;

    // False when the set is full or storage for the string cannot be obtained.
    bool insert(std::string_view text);
    // Exact match: same length, same bytes.
    bool contains(std::string_view text) const;

private:
    static constexpr std::size_t kCapacity = 8;
    struct Entry {
        char* bytes;
        std::size_t length;
        std::string_view view() const { return {bytes, length}; }
    };
    Entry entries[kCapacity] = {};
    std::size_t count = 0;
};
