#include "common/parameter_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/host_value.h"

void formatHostValueText(double value, char (&text)[kDisplayTextSize])
{
    formatDisplayText(nearestFloat(value), text);
}

bool parseParameterText(const char* text, float& value)
{
    if (text == nullptr) {
        return false;
    }
    const char* first = text;
    const char* last = text + std::strlen(text);
    while (first < last && *first == ' ') {
        ++first;
    }
    while (last > first && last[-1] == ' ') {
        --last;
    }
    if (first < last && *first == '+') {
        ++first;  // from_chars takes no sign but the minus
    }
    double number = 0.0;
    // from_chars reads the C locale's decimal point whatever locale the host set.
    const std::from_chars_result result =
        std::from_chars(first, last, number, std::chars_format::general);
    if (first == last || result.ec != std::errc() || result.ptr != last || std::isnan(number)) {
        return false;
    }
    if (number <= 0.0) {
        value = 0.0f;  // -0 too: it would show as "0.000000" and store a sign
    } else if (number >= 1.0) {
        value = 1.0f;
    } else {
        float nearest = static_cast<float>(number);
        value = static_cast<double>(nearest) < number ? std::nextafter(nearest, 1.0f) : nearest;
    }
    return true;
}
