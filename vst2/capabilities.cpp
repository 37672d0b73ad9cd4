/*
 * Keeps malloc'd copies of strings in a sorted fixed array, so that a lookup can stop at the first
 * entry past the text.
 */
#include "vst2/capabilities.h"

#include <cstdlib>
#include <cstring>

CapabilitySet::~CapabilitySet()
{
    for (std::size_t i = 0; i < count; ++i) {
        std::free(entries[i].bytes);
    }
}

bool CapabilitySet::insert(std::string_view text)
{
    // A duplicate succeeds before the capacity test, even when the set is full.
    if (contains(text)) {
        return true;
    }
    if (count == kCapacity) {
        return false;
    }
    char* bytes = static_cast<char*>(std::malloc(text.size() + 1));
    if (bytes == nullptr) {
        return false;
    }
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';

    // string_view compares as unsigned bytes, a prefix before its extensions.
    std::size_t at = count;
    // Larger entries move up one place: inserting "b" into "a", "c" shifts "c" to index 2 and
    // stores "b" at 1.
    while (at > 0 && text.compare(entries[at - 1].view()) < 0) {
        entries[at] = entries[at - 1];
        --at;
    }
    entries[at] = Entry{bytes, text.size()};
    ++count;
    return true;
}

bool CapabilitySet::contains(std::string_view text) const
{
    for (std::size_t i = 0; i < count; ++i) {
        const int order = text.compare(entries[i].view());
        if (order == 0) {
            return true;
        }
        if (order < 0) {
            return false;  // the rest sort after the text
        }
    }
    return false;
}
