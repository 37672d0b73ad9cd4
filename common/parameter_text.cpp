#include "common/parameter_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/host_value.h"

namespace {

bool equalsIgnoringCase(const char* first, const char* last, const char* word)
{
    for (; first < last && *word != '\0'; ++first, ++word) {
        if ((*first | 0x20) != *word) {
            return false;
        }
    }
    return first == last && *word == '\0';
}

// The number a plain decimal text stands for: [-]digits[.digits][(e|E)[+|-]digits]
// with a digit somewhere before the exponent, or inf / infinity in any case.
// strtod reads it rewritten as significant digits and a power of ten, with no
// decimal point, so the locale a host set cannot change what it reads (and
// nothing else of the C++ library's number parsing comes into the plug-in).
// Digits past the first kKept significant ones change the number by less than
// a part in 10^kKept and are dropped. False for anything else.
bool parseDecimal(const char* first, const char* last, double& number)
{
    const bool negative = first < last && *first == '-';
    first += negative ? 1 : 0;
    if (equalsIgnoringCase(first, last, "inf") || equalsIgnoringCase(first, last, "infinity")) {
        number = negative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
        return true;
    }
    constexpr int kKept = 100;
    char form[kKept + 16];  // the kept digits, 'e', a sign, up to 7 exponent digits, a zero
    int kept = 0;
    std::int64_t scale = 0;  // the power of ten the kept digits are off by
    bool anyDigit = false;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto digit = [&](char c, bool fraction) {
        anyDigit = true;
        if (kept == 0 && c == '0') {
            scale -= fraction ? 1 : 0;  // a leading zero: no significant digit yet
        } else if (kept < kKept) {
            form[kept++] = c;
            scale -= fraction ? 1 : 0;
        } else {
            scale += fraction ? 0 : 1;  // dropped: an integer digit still counts its place
        }
    };
    for (; first < last && isDigit(*first); ++first) {
        digit(*first, false);
    }
    if (first < last && *first == '.') {
        for (++first; first < last && isDigit(*first); ++first) {
            digit(*first, true);
        }
    }
    if (!anyDigit) {
        return false;
    }
    std::int64_t exponent = 0;
    if (first < last && (*first == 'e' || *first == 'E')) {
        ++first;
        const bool negativeExponent = first < last && *first == '-';
        first += first < last && (*first == '-' || *first == '+') ? 1 : 0;
        if (first == last || !isDigit(*first)) {
            return false;
        }
        for (; first < last && isDigit(*first); ++first) {
            exponent = exponent < 1000000 ? exponent * 10 + (*first - '0') : exponent;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (first != last) {
        return false;
    }
    if (kept == 0) {
        number = negative ? -0.0 : 0.0;
        return true;
    }
    // Past 10^±9999999 every number is 0 or infinite, and the exponent fits.
    std::int64_t power = exponent + scale;
    power = power > 9999999 ? 9999999 : power < -9999999 ? -9999999 : power;
    int at = kept;
    form[at++] = 'e';
    form[at++] = power < 0 ? '-' : '+';
    char reversed[8];
    int length = 0;
    for (std::int64_t rest = power < 0 ? -power : power; length == 0 || rest != 0; rest /= 10) {
        reversed[length++] = static_cast<char>('0' + rest % 10);
    }
    while (length > 0) {
        form[at++] = reversed[--length];
    }
    form[at] = '\0';
    const double magnitude = std::strtod(form, nullptr);
    number = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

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
        ++first;
    }
    double number = 0.0;
    if (first == last || !parseDecimal(first, last, number)) {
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
