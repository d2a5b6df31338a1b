// The text of one result line, exactly as printf's "%11.6f \n" gives it in the C locale.
#pragma once

#include <cstddef>

// Room for the longest line a double can give: 309 integer digits, sign, point, six decimals, blank, line feed.
inline constexpr std::size_t longest_value_line = 330;

// Writes the line (without a terminating NUL) and returns its length.
std::size_t format_value_line(double value, char (&line)[longest_value_line]);
