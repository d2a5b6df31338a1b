#include "epoch_memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A value is reused only for the very same epoch double: the next double up, or an epoch that shares its
// slot, is computed afresh.
TEST(EpochMemo, ReusesOnlyTheExactEpoch) {
    toolkit::EpochMemo<double, 4> memo;
    std::vector<double> computed;
    auto value = [&](double t) {
        return memo.at(t, [&](double epoch) {
            computed.push_back(epoch);
            return 2.0 * epoch;
        });
    };
    const double et = 792201669.18495131;
    const double next = std::nextafter(et, 1e10);
    EXPECT_EQ(value(et), 2.0 * et);
    EXPECT_EQ(value(et), 2.0 * et);
    EXPECT_EQ(value(next), 2.0 * next);
    EXPECT_EQ(computed, (std::vector<double>{et, next}));

    // Four slots cannot hold a dozen neighbouring epochs: the ones pushed out are computed again.
    double t = et;
    for (int i = 0; i < 12; ++i, t = std::nextafter(t, 1e10)) EXPECT_EQ(value(t), 2.0 * t);
    const std::size_t after_fill = computed.size();
    EXPECT_EQ(value(et), 2.0 * et);
    EXPECT_EQ(computed.size(), after_fill + 1);
    EXPECT_EQ(computed.back(), et);

    // A NaN epoch never matches, so it is never served from the table.
    EXPECT_TRUE(std::isnan(value(std::nan(""))));
    EXPECT_TRUE(std::isnan(value(std::nan(""))));
    EXPECT_EQ(computed.size(), after_fill + 3);
}
