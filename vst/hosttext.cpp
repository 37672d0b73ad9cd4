/*
 * The index carries over from copying to zero filling, so bytes 0 to n are each written once.
 */
#include "vst/hosttext.h"

void copyHostText(char* destination, const char* source, std::size_t n)
{
    if (destination == nullptr) {
        return;
    }
    std::size_t i = 0;
    if (source != nullptr) {
        for (; i < n && source[i] != '\0'; ++i) {
            destination[i] = source[i];
        }
    }
    for (; i <= n; ++i) {
        destination[i] = '\0';
    }
}
