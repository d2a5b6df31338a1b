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

// Writes the digits of the exactly rounded value backwards, ending just before `end`; returns the start.
char* direct(double value, char* end) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::uint64_t n = scaled_rounded(std::fabs(value));
    char* p = end;
    std::uint64_t decimals = n % 1000000;
    n /= 1000000;
    for (int i = 0; i < 3; ++i, decimals /= 100) {
        p -= 2;
        std::memcpy(p, pairs + 2 * (decimals % 100), 2);
    }
    *--p = '.';
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, pairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, pairs + 2 * n, 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    if (std::signbit(value)) *--p = '-';
    return p;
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
    char buffer[longest_value_line];
    const char* digits;
    std::size_t length;
    const double magnitude = std::fabs(value);
    if (magnitude * scale >= 1.0 && magnitude * scale < largest_direct) {
        char* end = buffer + sizeof buffer;
        digits = direct(value, end);
        length = static_cast<std::size_t>(end - digits);
    } else {
        digits = buffer;
        const auto result = std::to_chars(buffer, buffer + sizeof buffer - 2, value, std::chars_format::fixed, 6);
        length = static_cast<std::size_t>(result.ptr - buffer);
    }
    const std::size_t padding = length < field_width ? field_width - length : 0;
    std::memset(line, ' ', padding);
    std::memcpy(line + padding, digits, length);
    line[padding + length] = ' ';
    line[padding + length + 1] = '\n';
    return padding + length + 2;
}
