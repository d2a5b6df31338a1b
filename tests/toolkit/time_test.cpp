#include <gtest/gtest.h>

#include <cmath>

#include "de421_set.h"
#include "errors.h"
#include "kernel_state.h"
#include "oracle.h"
#include "pool.h"
#include "raised.h"
#include "utc_time.h"

using toolkit::Error;
using toolkit::Pool;
using toolkit::PoolValue;

namespace {

// The leap-second constants of a standard leapseconds kernel, with a short table of TAI - UTC.
Pool leap_second_pool() {
    Pool pool;
    auto number = [&](const std::string& name, std::vector<double> values) {
        pool.assign(name, PoolValue{false, std::move(values), {}}, false);
    };
    number("DELTET/DELTA_T_A", {32.184});
    number("DELTET/K", {1.657e-3});
    number("DELTET/EB", {1.671e-2});
    number("DELTET/M", {6.239996, 1.99096871e-7});
    // 10 s from 1972-JAN-1, 32 s from 1999-JAN-1, 36 s from 2015-JUL-1, 37 s from 2017-JAN-1 (formal UTC
    // seconds past J2000).
    number("DELTET/DELTA_AT", {10, -883656000, 32, -31579200, 36, 488980800, 37, 536500800});
    return pool;
}

std::string error_code(const std::string& text, const Pool& pool) {
    return raised([&] { toolkit::utc_to_et(text, pool); }).code;
}

}  // namespace

TEST(UtcToEt, ReproducesTheToolkitForEverySweepEpoch) {
    REQUIRE_SHARED_DATA();
    load_de421_set_once();
    const auto calls = oracle_calls("str2et");
    ASSERT_EQ(calls.size(), 48u);
    double largest = 0;
    for (const auto& call : calls) {
        const double et = toolkit::utc_to_et(call.fields[1], toolkit::kernel_state().pool);
        largest = std::fmax(largest, std::fabs(et - call.number(2)));
        EXPECT_NEAR(et, call.number(2), 2.5e-7) << call.fields[1];
    }
    RecordProperty("largest_difference_s", std::to_string(largest));
    std::printf("str2et: largest difference %.3g s over %zu epochs\n", largest, calls.size());
}

TEST(UtcToEt, ReadsMonthFirstAndTheIsoAndNamedForms) {
    const Pool pool = leap_second_pool();
    struct Case {
        const char* text;
        double et;
    };
    const Case cases[] = {
        {"2/7/2025 12:00:0.0", 792201669.18495131},  // 7 February, not 2 July
        {"7/2/2025 12:00:0.0", 804729669.18407369},
        {"1/7/2025 12:00:0.0", 789523269.18411577},
        {"12/28/2025 12:00:0.0", 820195269.18381894},
        {"2025-02-07T12:00:00", 792201669.18495131},
        {"2025 FEB 07 12:00:00", 792201669.18495131},
        {"1/1/2000 12:00:0.0", 64.183927284731084},
    };
    for (const auto& c : cases) EXPECT_NEAR(toolkit::utc_to_et(c.text, pool), c.et, 2.5e-7) << c.text;
}

TEST(UtcToEt, AppliesTheLeapSecondTable) {
    const Pool pool = leap_second_pool();
    // A leap second at the end of 2016 is accepted and lies half a second before the new year.
    EXPECT_DOUBLE_EQ(toolkit::utc_to_et("1/1/2017 0:0:0.0", pool) - toolkit::utc_to_et("12/31/2016 23:59:60.5", pool), 0.5);
    // One day across the leap second lasts 86401 s (and TDB drifts from TT by some 30 us a day).
    EXPECT_NEAR(toolkit::utc_to_et("1/1/2017 12:00:0.0", pool) - toolkit::utc_to_et("12/31/2016 12:00:0.0", pool), 86401.0, 1e-4);
    // Before the table, one second less than its first value.
    EXPECT_NEAR(toolkit::utc_to_et("1/1/1972 0:0:0.0", pool) - toolkit::utc_to_et("12/31/1971 0:0:0.0", pool), 86401.0, 1e-4);
}

TEST(UtcToEt, RefusesWhatItCannotRead) {
    const Pool pool = leap_second_pool();
    const std::pair<const char*, const char*> cases[] = {
        {"2/30/2025 12:00:0.0", "SPICE(BADTIMESTRING)"},   {"13/7/2025 12:00:0.0", "SPICE(BADTIMESTRING)"},
        {"2/7/2025 24:00:0.0", "SPICE(BADTIMESTRING)"},    {"2/7/2025 12:60:0.0", "SPICE(BADTIMESTRING)"},
        {"2/7/2025 12:00:60.0", "SPICE(BADTIMESTRING)"},   {"next tuesday", "SPICE(BADTIMESTRING)"},
        {"2/7/2025 12:00:0.0 TDB", "SPICE(BADTIMESTRING)"}, {"", "SPICE(BADTIMESTRING)"},
        {"2025 FOO 07 12:00:00", "SPICE(BADTIMESTRING)"},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(error_code(text, pool), code) << text;
    EXPECT_EQ(error_code("2/7/2025 12:00:0.0", Pool{}), "SPICE(NOLEAPSECONDS)");
}

TEST(TdbCalendar, FormatsEpochsForMessages) {
    EXPECT_EQ(toolkit::tdb_calendar(789523269.18411577), "2025 JAN 07 12:01:09.184");
    EXPECT_EQ(toolkit::tdb_calendar(0.0), "2000 JAN 01 12:00:00.000");
    EXPECT_EQ(toolkit::tdb_calendar(-43200.0005), "1999 DEC 31 23:59:59.999");
    // Epochs a damaged segment may carry: far past and future, and not numbers at all.
    for (double et : {-1.9e11, 1.9e11, -3e14, 1e300, -1e300, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(toolkit::tdb_calendar(et).empty()) << et;
    EXPECT_EQ(toolkit::tdb_calendar(-3e14), "-300000000000000.000000 (TDB seconds past J2000)");
}
