#include "value_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t field_width = 11;
constexpr double scale = 1e6;             // six decimals
constexpr double largest_direct = 4e15;   // below 2^52: value * 1e6 rounds to an integer-spaced grid

// The integer nearest to value * 1e6 taken exactly (not the rounded product), ties to even: the rounding
// printf applies to the exact binary value. Valid for 1e-6 <= |value| * 1e6 < largest_direct.
std::uint64_t scaled_rounded(double magnitude) {
    const double product = magnitude * scale;
    const double residue = std::fma(magnitude, scale, -product);  // exact: product + residue = magnitude * 1e6
    const double whole = std::floor(product);
    const double fraction = product - whole;  // exact, in [0, 1)
    // Compare fraction + residue with 1/2 exactly: fraction - 0.5 is exact in this range.
    bool up;
    if (fraction >= 0.25 && fraction <= 0.75) {
        const double above_half = fraction - 0.5;
        if (above_half > -residue) {
            up = true;
        } else if (above_half < -residue) {
            up = false;
        } else {
            up = std::fmod(whole, 2.0) != 0.0;  // a tie goes to the even neighbour
        }
    } else {
        up = fraction + residue > 0.5;  // far from the tie: the rounded sum decides correctly
    }
    return static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
}

std::size_t direct(double value, char* digits) {
    std::uint64_t n = scaled_rounded(std::fabs(value));
    char reversed[32];
    std::size_t count = 0;
    for (int i = 0; i < 6; ++i, n /= 10) reversed[count++] = static_cast<char>('0' + n % 10);
    reversed[count++] = '.';
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    std::size_t length = 0;
    if (std::signbit(value)) digits[length++] = '-';
    while (count > 0) digits[length++] = reversed[--count];
    return length;
}

}  // namespace

// The common case is done with integer arithmetic on the exactly rounded scaled value; very small, very
// large and non-finite values take the standard conversions. The result files hold a quarter of a million
// values, and printf's exact conversion of each costs several times the whole sweep's share per value.
std::size_t format_value_line(double value, char (&line)[longest_value_line]) {
    if (!std::isfinite(value)) {
        const int length = std::snprintf(line, sizeof line, "%11.6f \n", value);
        return static_cast<std::size_t>(length);
    }
    char digits[longest_value_line];
    std::size_t length;
    const double magnitude = std::fabs(value);
    if (magnitude * scale >= 1.0 && magnitude * scale < largest_direct) {
        length = direct(value, digits);
    } else {
        const auto result = std::to_chars(digits, digits + sizeof digits - 2, value, std::chars_format::fixed, 6);
        length = static_cast<std::size_t>(result.ptr - digits);
    }
    const std::size_t padding = length < field_width ? field_width - length : 0;
    std::memset(line, ' ', padding);
    std::memcpy(line + padding, digits, length);
    line[padding + length] = ' ';
    line[padding + length + 1] = '\n';
    return padding + length + 2;
}
