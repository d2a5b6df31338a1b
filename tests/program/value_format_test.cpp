#include "value_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

std::string formatted(double value) {
    char line[longest_value_line];
    return std::string(line, format_value_line(value, line));
}

std::string printed(double value) {
    char line[longest_value_line];
    const int length = std::snprintf(line, sizeof line, "%11.6f \n", value);
    return std::string(line, static_cast<std::size_t>(length));
}

}  // namespace

// The line must be printf's "%11.6f \n" byte for byte: rounding from the exact binary value, ties to even,
// the sign of negative values that round to zero, widths past the field.
TEST(ValueFormat, AgreesWithPrintfEverywhere) {
    std::mt19937_64 random(20250107);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 25);
    for (int i = 0; i < 200000; ++i) {
        const double value = std::ldexp(unit(random), exponent(random));
        ASSERT_EQ(formatted(value), printed(value)) << value;
    }
    // Exact ties at the seventh decimal, and values just either side of them.
    for (int k = -4000; k <= 4000; ++k) {
        const double tie = (2 * k + 1) / 2e6 * 1.0;
        const double binary_tie = (2 * k + 1) / 128.0;
        for (double value : {tie, binary_tie, std::nextafter(tie, 1e9), std::nextafter(tie, -1e9)})
            ASSERT_EQ(formatted(value), printed(value)) << value;
    }
    const double specials[] = {0.0, -0.0, 1e300, -1e300, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::nan("")};
    for (double value : specials) EXPECT_EQ(formatted(value), printed(value)) << value;
}
