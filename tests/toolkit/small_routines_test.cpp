/*
 * Calls the small vector and angle routines through their C interface and compares them with
 * recorded results, bit for bit, and with values worked out by hand. The recorded part needs the
 * shared data; the other tests stand alone.
 */
#include <SpiceUsr.h>
#include <gtest/gtest.h>

#include <cmath>

#include "oracle.h"
#include "shared_data.h"

TEST(SmallRoutines, ReproduceTheToolkitBitForBit) {
    REQUIRE_SHARED_DATA();
    EXPECT_EQ(rpd_c(), oracle_calls("rpd").at(0).number(1));
    EXPECT_EQ(dpr_c(), oracle_calls("dpr").at(0).number(1));

    const auto radec = oracle_calls("recrad");
    // The fixed count keeps the loop from passing on an empty or shortened record. Fields 1 to 3
    // are the vector and 4 to 6 the results.
    ASSERT_EQ(radec.size(), 52u);
    for (const auto& call : radec) {
        const double v[3] = {call.number(1), call.number(2), call.number(3)};
        double range, ra, dec;
        recrad_c(v, &range, &ra, &dec);
        EXPECT_EQ(range, call.number(4)) << call.fields[1];
        EXPECT_EQ(ra, call.number(5)) << call.fields[1];
        EXPECT_EQ(dec, call.number(6)) << call.fields[1];
    }

    const auto rectangular = oracle_calls("latrec");
    ASSERT_EQ(rectangular.size(), 15u);
    for (const auto& call : rectangular) {
        double v[3];
        latrec_c(call.number(1), call.number(2), call.number(3), v);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], call.number(4 + k)) << call.fields[1] << " " << call.fields[2];
    }
}

TEST(SmallRoutines, RightAscensionRunsFromZeroToTwoPi) {
    struct Case {
        double x, y, z;
        double ra, dec;
    };
    const double pi = 3.1415926535897931;
    // On the z axis and for the zero vector the right ascension is 0. For y = -1e-300 the angle is
    // so little below a full turn that it rounds to 2 pi itself.
    const Case cases[] = {
        {1, 0, 0, 0, 0},                  {0, 1, 0, pi / 2, 0},        {-1, 0, 0, pi, 0},
        {0, -1, 0, 3 * pi / 2, 0},        {1, -1, 0, 7 * pi / 4, 0},   {0, 0, 1, 0, pi / 2},
        {0, 0, -2, 0, -pi / 2},           {0, 0, 0, 0, 0},             {1, -1e-300, 0, 2 * pi, 0},
    };
    for (const auto& c : cases) {
        const double v[3] = {c.x, c.y, c.z};
        double range, ra, dec;
        recrad_c(v, &range, &ra, &dec);
        EXPECT_NEAR(ra, c.ra, 1e-15) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(dec, c.dec, 1e-15) << c.x << " " << c.y << " " << c.z;
        EXPECT_GE(ra, 0.0);
        // The upper bound is included because of that rounding.
        EXPECT_LE(ra, 2 * pi);
    }
}

TEST(SmallRoutines, MatrixTimesVectorTakesTheMatrixRowByRow) {
    // The matrix is not symmetric, so a transposed product is noticed: the first row gives 1 - 2 +
    // 6 = 5, the first column would give 1 - 4 + 14 = 11.
    const double m[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
    const double v[3] = {1, -1, 2};
    double out[3], sum[3];
    mxv_c(m, v, out);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 11);
    EXPECT_EQ(out[2], 19);
    vadd_c(out, v, sum);
    EXPECT_EQ(sum[0], 6);
    EXPECT_EQ(sum[1], 10);
    EXPECT_EQ(sum[2], 21);
}
