#include "value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t field_width = 11;
}

// std::to_chars in fixed notation is the exact, correctly rounded conversion that printf makes, with no
// locale involved, at a fraction of printf's cost; the result files hold a quarter of a million values.
std::size_t format_value_line(double value, char (&line)[longest_value_line]) {
    if (!std::isfinite(value)) {
        const int length = std::snprintf(line, sizeof line, "%11.6f \n", value);
        return static_cast<std::size_t>(length);
    }
    char digits[longest_value_line];
    const auto result = std::to_chars(digits, digits + sizeof digits - 2, value, std::chars_format::fixed, 6);
    const auto length = static_cast<std::size_t>(result.ptr - digits);
    const std::size_t padding = length < field_width ? field_width - length : 0;
    std::memset(line, ' ', padding);
    std::memcpy(line + padding, digits, length);
    line[padding + length] = ' ';
    line[padding + length + 1] = '\n';
    return padding + length + 2;
}
