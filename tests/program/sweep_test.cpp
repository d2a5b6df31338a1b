// The sweep against a stand-in toolkit that records every call and answers with simple, traceable
// values: which calls are made, with what, how often, and where each answer ends up.
#include "sweep.h"

#include <SpiceUsr.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/surface_points.h"

namespace {

std::vector<std::string> calls;  // routine and its text arguments, one entry a call
// Filled epoch by epoch, and point by point within an epoch, so point p of epoch e is entry e *
// point_count + p.
std::vector<std::vector<double>> surface_points_given;  // spoint of every ilumin_c call

// Stand-in geometry: epoch = 1000 * month + day; positions and rotation chosen so that each answer
// can be traced back to the call that gave it.
double fake_epoch(int month, int day) { return 1000.0 * month + day; }
// For the epochs used here the two directions differ in every component, so an answer taken from
// the wrong spkpos_c call shows up. For 1/7 et is 1007: the Moon is at (1007, 0.5, -0.25) and the
// Earth at (-1007, 0.1007, -0.01007).
void moon_from_earth(double et, double v[3]) { v[0] = et; v[1] = 0.5; v[2] = -0.25; }
void earth_from_moon(double et, double v[3]) { v[0] = -et; v[1] = et / 1e4; v[2] = -et / 1e5; }
// Sends (x, y, z) to (y, -z, x). The transpose would give (z, x, -y), so a rotation applied the
// wrong way round, or not at all, changes the result.
const double rotation[3][3] = {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}};

}  // namespace

extern "C" {
void furnsh_c(ConstSpiceChar* file) { calls.push_back(std::string("furnsh ") + file); }
void str2et_c(ConstSpiceChar* str, SpiceDouble* et) {
    calls.push_back(std::string("str2et ") + str);
    int month = 0, day = 0;
    // Scanning stops after the second number, so 1/28/2025 12:00:0.0 gives month 1, day 28 and
    // epoch 1028. Year and time of day are checked only through the recorded text.
    std::sscanf(str, "%d/%d", &month, &day);
    *et = fake_epoch(month, day);
}
void spkpos_c(ConstSpiceChar* targ, SpiceDouble et, ConstSpiceChar* ref, ConstSpiceChar* abcorr,
              ConstSpiceChar* obs, SpiceDouble ptarg[3], SpiceDouble* lt) {
    calls.push_back(std::string("spkpos ") + targ + " " + ref + " " + abcorr + " " + obs);
    if (std::string(targ) == "MOON") moon_from_earth(et, ptarg);
    else earth_from_moon(et, ptarg);
    *lt = 1.25;
}
void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble* range, SpiceDouble* ra, SpiceDouble* dec) {
    calls.push_back("recrad");
    *range = 0.0;
    *ra = rectan[1];  // stand-ins: enough to see which vector came in
    *dec = rectan[2];
}
void pxform_c(ConstSpiceChar* from, ConstSpiceChar* to, SpiceDouble, SpiceDouble rotate[3][3]) {
    calls.push_back(std::string("pxform ") + from + " " + to);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotate[i][j] = rotation[i][j];
}
void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude, SpiceDouble rectan[3]) {
    calls.push_back("latrec");
    // The arguments pass straight through as coordinates, with no trigonometry, so the radius and
    // both angles in radians can be read back from the surface point.
    rectan[0] = radius;
    rectan[1] = longitude;
    rectan[2] = latitude;
}
void mxv_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
    calls.push_back("mxv");
    for (int i = 0; i < 3; ++i) vout[i] = m1[i][0] * vin[0] + m1[i][1] * vin[1] + m1[i][2] * vin[2];
}
void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
    calls.push_back("vadd");
    for (int i = 0; i < 3; ++i) vout[i] = v1[i] + v2[i];
}
void ilumin_c(ConstSpiceChar* method, ConstSpiceChar* target, SpiceDouble et, ConstSpiceChar* fixref,
              ConstSpiceChar* abcorr, ConstSpiceChar* obsrvr, ConstSpiceDouble spoint[3], SpiceDouble* trgepc,
              SpiceDouble srfvec[3], SpiceDouble* phase, SpiceDouble* incdnc, SpiceDouble* emissn) {
    calls.push_back(std::string("ilumin ") + method + " " + target + " " + fixref + " " + abcorr + " " + obsrvr);
    surface_points_given.push_back({spoint[0], spoint[1], spoint[2]});
    *trgepc = et;
    srfvec[0] = srfvec[1] = srfvec[2] = 0.0;
    *phase = 0.0;
    *incdnc = spoint[1] + et;
    *emissn = spoint[2] - et;
}
SpiceDouble rpd_c(void) {
    calls.push_back("rpd");
    return 0.017453292519943295;
}
SpiceDouble dpr_c(void) {
    calls.push_back("dpr");
    return 57.29577951308232;
}
}

namespace {

// Must stay the same literals as in rpd_c and dpr_c, because the expected angles are compared with
// EXPECT_EQ, without a tolerance.
constexpr double rpd = 0.017453292519943295;
constexpr double dpr = 57.29577951308232;

// Runs the whole sweep once for the suite. The tests share the recorded calls and results_, so
// they must only read them: a change made by one would reach the next.
class Sweep : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The call-order test reads from index 0, so nothing recorded earlier may remain.
        calls.clear();
        surface_points_given.clear();
        results_ = new ResultArrays(make_sweep_results());
        sweep(*results_);
    }
    static void TearDownTestSuite() {
        delete results_;
        results_ = nullptr;
    }
    static ResultArrays* results_;
};
ResultArrays* Sweep::results_ = nullptr;

TEST_F(Sweep, LoadsTheKernelListFirstThenWorksThroughEachEpochInOrder) {
    // Sixteen entries: eight for loading the list and setting up the epoch, then eight for one
    // point. The next epoch therefore starts at 8 + 8 * point_count, which is 8200 for 1024
    // points.
    const std::vector<std::string> first_epoch = {
        "furnsh lunar_furnsh.txt", "str2et 1/7/2025 12:00:0.0", "spkpos MOON J2000 NONE EARTH",
        "spkpos EARTH J2000 NONE MOON", "recrad", "dpr", "dpr", "pxform MOON_ME J2000",
        // point 0
        "rpd", "rpd", "latrec", "mxv", "vadd", "ilumin Ellipsoid MOON MOON_ME CN+S EARTH", "dpr", "dpr"};
    ASSERT_GT(calls.size(), first_epoch.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::ptrdiff_t(first_epoch.size())),
              first_epoch);
    // the second epoch starts right after the last point of the first
    EXPECT_EQ(calls[8 + 8 * point_count], "str2et 1/14/2025 12:00:0.0");
}

TEST_F(Sweep, MakesTheDocumentedNumberOfCalls) {
    std::map<std::string, int> count;
    // Keys are whole entries, text arguments included, so a call with another frame or correction
    // lands under a different key and leaves the expected count short.
    for (const auto& call : calls) ++count[call];
    const int per_point = point_count * epoch_count;  // 49,152
    EXPECT_EQ(count["spkpos MOON J2000 NONE EARTH"], epoch_count);
    EXPECT_EQ(count["spkpos EARTH J2000 NONE MOON"], epoch_count);
    EXPECT_EQ(count["recrad"], epoch_count);
    EXPECT_EQ(count["pxform MOON_ME J2000"], epoch_count);
    EXPECT_EQ(count["latrec"], per_point);
    EXPECT_EQ(count["mxv"], per_point);
    EXPECT_EQ(count["vadd"], per_point);
    EXPECT_EQ(count["ilumin Ellipsoid MOON MOON_ME CN+S EARTH"], per_point);
    // the factors are fetched at every use, never kept
    EXPECT_EQ(count["rpd"], 2 * per_point);
    EXPECT_EQ(count["dpr"], 2 * epoch_count + 2 * per_point);
    int time_conversions = 0;
    for (const auto& [call, n] : count)
        if (call.rfind("str2et ", 0) == 0) time_conversions += n;
    EXPECT_EQ(time_conversions, epoch_count);
    // Each epoch makes one str2et, two spkpos, one recrad, two dpr and one pxform call. With 48
    // epochs and 1024 points the total is 1 + 336 + 393216 = 393553.
    EXPECT_EQ(calls.size(), 1u + 7u * epoch_count + 8u * per_point);  // nothing else is called
}

TEST_F(Sweep, WalksTheEpochGridMonthsOuterDaysInner) {
    std::vector<std::string> time_strings;
    for (const auto& call : calls)
        if (call.rfind("str2et ", 0) == 0) time_strings.push_back(call.substr(7));
    ASSERT_EQ(time_strings.size(), 48u);
    // Epoch e is month e / 4 + 1, day 7 * (e % 4 + 1): 36 gives month 10, day 7, and 47 gives
    // month 12, day 28.
    const std::map<int, std::string> expected = {{0, "1/7/2025 12:00:0.0"},
                                                 {3, "1/28/2025 12:00:0.0"},
                                                 {4, "2/7/2025 12:00:0.0"},
                                                 {36, "10/7/2025 12:00:0.0"},
                                                 {47, "12/28/2025 12:00:0.0"}};
    for (const auto& [epoch, text] : expected) EXPECT_EQ(time_strings[epoch], text) << epoch;
}

TEST_F(Sweep, EpochResultsComeFromTheEarthSeenFromTheMoon) {
    for (int e = 0; e < epoch_count; ++e) {
        double earth[3];
        // recrad_c hands back y and z of its input. The Moon's vector would give 0.5 and -0.25 at
        // every epoch, while epoch 5 (2/14, et 2014) must give 0.2014 and -0.02014 before the
        // scaling to degrees.
        earth_from_moon(fake_epoch(e / 4 + 1, 7 * (e % 4 + 1)), earth);
        EXPECT_EQ(results_->right_ascensions[e], earth[1] * dpr) << e;
        EXPECT_EQ(results_->declinations[e], earth[2] * dpr) << e;
    }
}

TEST_F(Sweep, PointResultsArePointMajorAndBuiltFromTheBodyFixedPosition) {
    for (int e : {0, 1, 13, 47}) {
        const double et = fake_epoch(e / 4 + 1, 7 * (e % 4 + 1));
        double moon[3];
        moon_from_earth(et, moon);
        for (int p : {0, 1, 287, 797, 1023}) {
            SCOPED_TRACE("point " + std::to_string(p) + " epoch " + std::to_string(e));
            const double body_fixed[3] = {lunar_radius_km + height_table[p], rpd * longitude_table[p],
                                          rpd * latitude_table[p]};
            // the surface point handed to ilumin_c is the unrotated body-fixed position
            EXPECT_EQ(surface_points_given[static_cast<std::size_t>(e * point_count + p)],
                      std::vector<double>(body_fixed, body_fixed + 3));
            for (int c = 0; c < 3; ++c) {
                const double rotated = rotation[c][0] * body_fixed[0] + rotation[c][1] * body_fixed[1] +
                                       rotation[c][2] * body_fixed[2];
                // Results are stored by point, then epoch, then component, while the calls ran
                // epoch by epoch. Point 1 at epoch 13 is surface point 13 * 1024 + 1 = 13313, but
                // its position starts at (48 + 13) * 3 = 183.
                EXPECT_EQ(results_->earth_centred_positions[(std::size_t(p) * 48 + e) * 3 + c], moon[c] + rotated);
            }
            // The epoch is added for incidence and subtracted for emission, so swapped angles or a
            // stale epoch show up.
            EXPECT_EQ(results_->solar_incidence_angles[std::size_t(p) * 48 + e], (body_fixed[1] + et) * dpr);
            EXPECT_EQ(results_->emission_angles[std::size_t(p) * 48 + e], (body_fixed[2] - et) * dpr);
        }
    }
}

}  // namespace
