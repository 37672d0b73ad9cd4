#include "params/display.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kTextLength = kDisplayTextSize - 1;
constexpr double kPowersOfTen[kTextLength] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

}  // namespace

void formatDisplayText(float value, char (&text)[kDisplayTextSize])
{
    std::memset(text, 0, sizeof text);
    const double v = value;  // exact widening
    const bool negative = v < 0.0;
    const double magnitude = negative ? -v : v;  // -0.0 and NaN count as not negative
    if (negative ? magnitude > 9999999.0 : v > 99999999.0) {
        std::memcpy(text, "Huge!", 5);
        return;
    }

    // Below the thresholds the integer part fits in 8 digits; NaN reads as 0.
    const double integerPart = magnitude >= 1.0 ? std::floor(magnitude) : 0.0;
    char digits[kTextLength + 1];
    std::size_t digitCount = 0;
    auto rest = static_cast<std::uint32_t>(integerPart);
    do {
        digits[digitCount++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);

    std::size_t length = 0;
    if (negative) {
        text[length++] = '-';
    }
    while (digitCount > 0) {
        text[length++] = digits[--digitCount];
    }
    // An integer part that fills all 8 characters is shown whole, without the point.
    if (length == kTextLength) {
        return;
    }
    text[length++] = '.';

    const std::size_t fractionDigits = kTextLength - length;
    double left = (magnitude - integerPart) * kPowersOfTen[fractionDigits];
    for (std::size_t i = kTextLength; i-- > length;) {
        int digit = 0;
        if (left > 0.0) {
            digit = static_cast<int>(std::fmod(left, 10.0));
            left /= 10.0;
        }
        text[i] = static_cast<char>('0' + digit);
    }
}
