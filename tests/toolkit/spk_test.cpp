/*
 * Tests body positions and velocities from the series arithmetic up to chains of segments. Small
 * images with known series are loaded through the fixture; a lookup picks a segment, the epoch
 * picks a record in it, and the links toward a common centre are added or subtracted. Later files
 * and segments win, and what a lookup remembers must not outlive a new load. Damaged or missing
 * data must end in a report with a definite code. The last groups mostly compare a real ephemeris
 * excerpt with recorded values and single-segment sums, and need the shared data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <limits>

#include "binary_kernels.h"
#include "bodies.h"
#include "chebyshev.h"
#include "daf_writer.h"
#include "oracle.h"
#include "shared_data.h"
#include "spk.h"
#include "utc_time.h"

using toolkit::KernelKind;
using toolkit::Vec3;
using toolkit::operator+;
using toolkit::operator-;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A record whose three components are constant over [mid - radius, mid + radius].
std::vector<double> constant_record(double mid, double radius, const Vec3& p) {
    // Each component has two coefficients, and the zero in the second place removes the term that
    // depends on time, so the velocity is zero as well.
    return {mid, radius, p[0], 0.0, p[1], 0.0, p[2], 0.0};
}

// The single record spans the whole segment: for [-100, 100] its midpoint is 0 and its radius 100.
SpkSegmentImage constant_segment(int target, int centre, double start, double stop, const Vec3& p) {
    const double radius = (stop - start) / 2;
    return {target, centre, 1, 2, start, stop, start, stop - start, {constant_record(start + radius, radius, p)}, {}};
}

// Two records of 100 s from t = 0, three degree-2 series each: x differs between them.
//   record 0 (MID 50):  x = 10 + 4 T1,  y = 2 T2,  z = -1
//   record 1 (MID 150): x = 30 + 4 T1,  y = 2 T2,  z = -1
SpkSegmentImage two_record_type2() {
    // A record is 11 words, 2 + 3 * 3. Only the constant term of x differs between the two, so x
    // tells which record was used.
    return {301, 3, 1, 2, 0.0, 200.0, 0.0, 100.0,
            {{50, 50, 10, 4, 0, 0, 0, 2, -1, 0, 0}, {150, 50, 30, 4, 0, 0, 0, 2, -1, 0, 0}}, {}};
}

// One record over [0, 100]: x = 1 + 2 T1, y = 3 + 4 T1, z = 5 + 6 T1; vx = 7, vy = 8 T1, vz = 9 - T1.
SpkSegmentImage one_record_type3() {
    // A record is 14 words: midpoint, radius, then two coefficients for each of three positions
    // and three velocities.
    return {301, 3, 1, 3, 0.0, 100.0, 0.0, 100.0, {{50, 50, 1, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, -1}}, {}};
}

class SpkFixture : public BinaryKernelTest {
protected:
    static void load_spk(const std::vector<SpkSegmentImage>& segments, const std::string& name = "fixture.bsp") {
        load_image(spk_image(segments), KernelKind::spk, name);
    }
};

}  // namespace

TEST(Chebyshev, SumsAndDerivativesOfKnownSeries) {
    struct Case {
        std::vector<double> c;
        double s, value, derivative;
    };
    // T0 = 1, T1 = s, T2 = 2s^2 - 1, T3 = 4s^3 - 3s; at s = +-1, T_j = (+-1)^j and T_j' = (+-1)^(j+1) j^2.
    const Case cases[] = {
        {{7}, 0.3, 7, 0},
        {{1, 2}, -0.25, 0.5, 2},
        {{1, 2, 3}, 0.5, 0.5, 8},
        {{0, 0, 0, 1}, 0.5, -1, 0},
        {{1, 1, 1, 1}, 1, 4, 14},
        {{1, 1, 1, 1}, -1, 0, 6},
        {{0.5, -0.25, 0.125}, 0, 0.375, -0.25},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.c.size());
        double value = 0, derivative = 0;
        toolkit::chebyshev_value_and_derivative(c.c.data(), n, c.s, value, derivative);
        EXPECT_EQ(value, c.value) << "n " << n << " s " << c.s;
        EXPECT_EQ(derivative, c.derivative) << "n " << n << " s " << c.s;
        // The function that gives the value alone must agree exactly with the combined one.
        EXPECT_EQ(toolkit::chebyshev_value(c.c.data(), n, c.s), c.value) << "n " << n << " s " << c.s;
    }
}

// The remembered record must be the one the formula chooses, to the last unit of the epoch, also where
// INIT + i INTLEN is not exact.
TEST(ChebyshevRecords, RememberedRecordsAreTheFormulasChoice) {
    struct Case {
        double init, interval;
        std::int64_t count;
        bool degenerate;  // records shorter than a unit of the epoch: most can never be chosen
    };
    // Near 1e15 neighbouring doubles are 0.125 apart, so the last case fits its 20 records of 1e-3
    // between two epochs. In 0.1 + 0.3 i neither number is exact in binary, which puts rounding
    // right at the record boundaries.
    const Case cases[] = {{694267200, 345600, 366, false},
                          {0.1, 0.3, 50, false},
                          {1e9 + 0.1, 0.7, 40, false},
                          {-3156062400, 691200, 6895, false},
                          {1e15, 1e-3, 20, true}};
    constexpr double up = std::numeric_limits<double>::infinity();
    for (const auto& c : cases) {
        // The words stay zero because only record numbers and addresses are compared. Eight words
        // are midpoint, radius and two coefficients for each of three components.
        std::vector<double> words(static_cast<std::size_t>(c.count) * 8);
        toolkit::ChebyshevRecords r;
        r.first = words.data();
        r.init = c.init;
        r.interval = c.interval;
        r.record_size = 8;
        r.record_count = c.count;
        r.coefficients = 2;
        // About seven records are sampled, evenly spread: with 366 the step is 52. The degenerate
        // case leaves out its first and last record, which an epoch can still select.
        for (std::int64_t i = c.degenerate ? 1 : 0; i < c.count - (c.degenerate ? 1 : 0); i += std::max<std::int64_t>(1, c.count / 7)) {
            double low, high;
            toolkit::chebyshev_record_span(r, i, low, high);
            if (c.degenerate) {
                EXPECT_GT(low, high) << "record " << i;  // nothing remembered; the formula serves
                // An empty span gives no usable boundary, so the walk below starts from the
                // record's nominal start.
                low = c.init + static_cast<double>(i) * c.interval;
            } else {
                ASSERT_LE(low, high) << c.init << " record " << i;
                EXPECT_EQ(toolkit::chebyshev_record_index(r, low), i);
                EXPECT_EQ(toolkit::chebyshev_record_index(r, high), i);
                // One unit below the span the record before is chosen, and one unit above it the
                // record after. The span is therefore as wide as it can be, not merely correct
                // inside.
                if (i > 0) EXPECT_EQ(toolkit::chebyshev_record_index(r, std::nextafter(low, -up)), i - 1);
                if (i + 1 < c.count) EXPECT_EQ(toolkit::chebyshev_record_index(r, std::nextafter(high, up)), i + 1);
            }
            // Through a memo, walking over the boundary at the start of record i unit by unit, twice each.
            toolkit::RecordMemo memo;
            double t = low;
            for (int k = 0; k < 3; ++k) t = std::nextafter(t, -up);
            // The walk covers three units before the boundary, the boundary and three units after
            // it. The repeat asks for the same epoch while the memo still holds the record of the
            // previous call, and the address must equal the one from the formula both times.
            for (int k = 0; k < 7; ++k, t = std::nextafter(t, up))
                for (int repeat = 0; repeat < 2; ++repeat)
                    EXPECT_EQ(toolkit::chebyshev_record(r, memo, t), r.first + toolkit::chebyshev_record_index(r, t) * 8)
                        << c.init << " record " << i << " step " << k;
        }
    }
}

// Velocity is the derivative in s divided by the radius of 50. At 99.5, s = 0.99 and T2 = 0.9602,
// so y = 1.9204 and its velocity is 2 * 4 * 0.99 / 50 = 7.92 / 50. Since 0.99 has no exact binary
// form, the comparison allows a few units in the last place.
TEST_F(SpkFixture, Type2EvaluatesTheRecordTheEpochFallsIn) {
    load_spk({two_record_type2()});
    struct Case {
        double et;
        Vec3 position, velocity;
    };
    const double r = 50;
    const Case cases[] = {
        {0, {6, 2, -1}, {4 / r, -8 / r, 0}},           // first record, s = -1
        {25, {8, -1, -1}, {4 / r, -4 / r, 0}},         // s = -0.5
        {99.5, {13.96, 1.9204, -1}, {4 / r, 7.92 / r, 0}},
        {100, {26, 2, -1}, {4 / r, -8 / r, 0}},        // on the boundary: the later record
        {200, {34, 2, -1}, {4 / r, 8 / r, 0}},         // the segment's end lies at the end of the last record
    };
    for (const auto& c : cases) {
        const auto state = toolkit::geometric_state(301, c.et, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(state.position[k], c.position[k]) << "et " << c.et << " component " << k;
            EXPECT_DOUBLE_EQ(state.velocity[k], c.velocity[k]) << "et " << c.et << " component " << k;
        }
        // From body 301 to centre 3 is a single link, so evaluating the segment directly must give
        // exactly what the chain gives.
        const auto* segment = toolkit::find_segment(301, c.et);
        ASSERT_NE(segment, nullptr);
        const auto direct = toolkit::segment_state(*segment, c.et);
        EXPECT_EQ(direct.position, state.position);
        EXPECT_EQ(direct.velocity, state.velocity);
    }
}

// These epochs give s = -1 and s = 0.5, which are exact in binary, so no rounding is tolerated. At
// 75, x = 10 + 4 * 0.5 = 12 and y = 2 * -0.5 = -1.
TEST_F(SpkFixture, Type2ExactPointsAreExact) {
    load_spk({two_record_type2()});
    EXPECT_EQ(toolkit::geometric_state(301, 100, 3).position, (Vec3{26, 2, -1}));
    EXPECT_EQ(toolkit::geometric_state(301, 75, 3).position, (Vec3{12, -1, -1}));
    EXPECT_EQ(toolkit::geometric_state(301, 75, 3).velocity[0], 4.0 / 50.0);
}

// The velocity series are used without division by the radius. At s = 0.5, vy = 8 * 0.5 = 4, while
// the derivative of y would be 4 / 50.
TEST_F(SpkFixture, Type3TakesVelocityFromItsOwnSeries) {
    load_spk({one_record_type3()});
    const auto* segment = toolkit::find_segment(301, 75);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->type, 3);
    EXPECT_EQ(segment->record_size, 14);
    EXPECT_EQ(segment->record_count, 1);
    const auto state = toolkit::geometric_state(301, 75, 3);  // s = 0.5
    EXPECT_EQ(state.position, (Vec3{2, 5, 8}));
    EXPECT_EQ(state.velocity, (Vec3{7, 4, 8.5}));
}

TEST_F(SpkFixture, AnEpochOutsideTheCoverageIsInsufficientData) {
    load_spk({two_record_type2()});
    // The first epoch misses the start by a billionth of a second. NaN compares false with both
    // ends of the coverage and must still count as outside.
    for (double et : {-1e-9, -1.0, 200.5, 1e9, not_a_number}) {
        const auto error = error_of([&] { toolkit::geometric_state(301, et, 399); });
        ASSERT_TRUE(error) << et;
        EXPECT_EQ(error->code, "SPICE(SPKINSUFFDATA)") << et;
        EXPECT_NE(error->message.find("301 (MOON) relative to 399 (EARTH)"), std::string::npos) << error->message;
        EXPECT_NE(error->message.find(toolkit::tdb_calendar(et)), std::string::npos) << error->message;
        // With files loaded but no coverage, the segment lookup returns null and leaves the error
        // to the state functions.
        EXPECT_EQ(toolkit::find_segment(301, et), nullptr);
    }
    // Earth is on no chain at all, even inside the Moon's coverage.
    const auto error = error_of([] { toolkit::geometric_state(301, 50, 399); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "SPICE(SPKINSUFFDATA)");
}

TEST_F(SpkFixture, NothingLoadedIsNoLoadedFiles) {
    // Here the segment lookup raises an error too, unlike the null it returns for a mere gap in
    // coverage. The unary plus turns each lambda into a plain function pointer, which gives the
    // list one element type.
    for (auto call : {+[] { toolkit::geometric_state(301, 0, 399); }, +[] { toolkit::barycentric_position(10, 0); },
                      +[] { toolkit::find_segment(301, 0); }}) {
        const auto error = error_of(call);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, "SPICE(NOLOADEDFILES)");
    }
}

// Coverage A = [-100, 100] and A2 = [-50, 50] in one file, B = [-10, 10] in a file loaded later; the
// x component names the segment that served.
TEST_F(SpkFixture, LaterFilesAndLaterSegmentsTakePrecedenceAndGapsFallThrough) {
    load_spk({constant_segment(499, 4, -100, 100, {1, 0, 0}), constant_segment(499, 4, -50, 50, {2, 0, 0})}, "a.bsp");
    load_spk({constant_segment(499, 4, -10, 10, {3, 0, 0})}, "b.bsp");
    struct Case {
        double et;
        double served_by;  // 0: none
    };
    // Both ends of a coverage belong to it, so 10 and -10 are still served by B. At 10.5 B no
    // longer covers, and A2 wins over A because it comes later in their file. At 50.5 only A is
    // left.
    const Case cases[] = {{0, 3},    {10, 3},  {-10, 3}, {10.5, 2}, {50, 2},     {-50, 2},  {70, 1},
                          {-60, 1},  {100, 1}, {-100, 1}, {100.5, 0}, {-101, 0}, {-10.25, 2}, {50.5, 1}};
    // In both orders, so that what one lookup remembers is tested against the next.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The second pass runs the list backwards, so each epoch follows a different neighbour
            // than before.
            const Case& c = pass == 0 ? cases[i] : cases[std::size(cases) - 1 - i];
            if (c.served_by == 0) {
                const auto error = error_of([&] { toolkit::geometric_state(499, c.et, 4); });
                ASSERT_TRUE(error) << c.et;
                EXPECT_EQ(error->code, "SPICE(SPKINSUFFDATA)") << c.et;
            } else {
                EXPECT_EQ(toolkit::geometric_state(499, c.et, 4).position[0], c.served_by) << "et " << c.et;
            }
        }
    }
}

// Epoch 0 is asked for before and after the second load. A segment kept from the first lookup
// would still cover it and would wrongly answer 1.
TEST_F(SpkFixture, LoadingAFileReplacesWhatWasRemembered) {
    load_spk({constant_segment(499, 4, -100, 100, {1, 0, 0})}, "a.bsp");
    EXPECT_EQ(toolkit::geometric_state(499, 0, 4).position[0], 1);
    load_spk({constant_segment(499, 4, -10, 10, {3, 0, 0})}, "b.bsp");
    EXPECT_EQ(toolkit::geometric_state(499, 0, 4).position[0], 3);
}

// Moon and Earth about the EMB, the EMB and the Sun about the SSB, at constant positions.
TEST_F(SpkFixture, ChainsMeetAtTheFirstCommonCentre) {
    const Vec3 moon{1, 2, 3}, earth{-0.25, 0.5, 8}, emb{100, 200, 300}, sun{-7, 11, 13};
    load_spk({constant_segment(301, 3, -100, 100, moon), constant_segment(399, 3, -100, 100, earth),
              constant_segment(3, 0, -100, 100, emb), constant_segment(10, 0, -100, 100, sun)});
    struct Case {
        int target, observer;
        Vec3 expected;
    };
    // Moon and Earth meet at body 3, so the position of that body does not enter their difference.
    // Moon and Sun meet only at 0, which brings it in. The list also has a target that is itself
    // the common centre, an observer at 0 and a body seen from itself. The numbers are exact in
    // binary, so the sums can be compared without tolerance.
    const Case cases[] = {
        {301, 399, moon - earth},          {399, 301, earth - moon}, {301, 3, moon},
        {3, 399, Vec3{} - earth},          {301, 0, moon + emb},     {10, 301, sun - (moon + emb)},
        {301, 10, (moon + emb) - sun},     {399, 399, Vec3{}},       {0, 10, Vec3{} - sun},
    };
    for (const auto& c : cases) {
        const auto state = toolkit::geometric_state(c.target, 10, c.observer);
        EXPECT_EQ(state.position, c.expected) << c.target << " from " << c.observer;
        EXPECT_EQ(state.velocity, Vec3{}) << c.target << " from " << c.observer;
        EXPECT_EQ(toolkit::geometric_position(c.target, 10, c.observer), c.expected);
    }
    // The barycentric functions must equal a lookup with observer 0.
    EXPECT_EQ(toolkit::barycentric_state(301, 10).position, moon + emb);
    EXPECT_EQ(toolkit::barycentric_position(10, 10), sun);
}

TEST_F(SpkFixture, AMissingLinkNamesTheRequestedPair) {
    // Body 3 has no segment of its own, which breaks the way from the Moon to 0 after one link.
    load_spk({constant_segment(301, 3, -100, 100, {1, 2, 3}), constant_segment(399, 3, -100, 100, {4, 5, 6}),
              constant_segment(10, 0, -100, 100, {7, 8, 9})});
    // Moon from Earth meets at the EMB and needs no more.
    EXPECT_EQ(toolkit::geometric_state(301, 0, 399).position, (Vec3{-3, -3, -3}));
    const auto error = error_of([] { toolkit::barycentric_state(301, 0); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "SPICE(SPKINSUFFDATA)");
    // The message has to carry both the pair that was asked for and, further on, the body at which
    // the chain stopped, so that a reader can tell which kernel is lacking.
    EXPECT_NE(error->message.find("301 (MOON) relative to 0 (SOLAR SYSTEM BARYCENTER)"), std::string::npos)
        << error->message;
    // Epoch 0 is J2000, noon on 1 January 2000.
    EXPECT_NE(error->message.find("2000 JAN 01 12:00:00.000"), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("state of 3 (EARTH BARYCENTER)"), std::string::npos) << error->message;
    // With the observer's chain broken, the target's reaches the barycentre: the observer side is named.
    const auto from_sun = error_of([] { toolkit::geometric_state(10, 0, 301); });
    ASSERT_TRUE(from_sun);
    EXPECT_EQ(from_sun->code, "SPICE(SPKINSUFFDATA)");
    EXPECT_NE(from_sun->message.find("state of 3 (EARTH BARYCENTER)"), std::string::npos) << from_sun->message;
}

// A damaged summary can put a segment a million years before J2000, where the calendar form of the
// message's epoch does not hold; the report gives the epoch in seconds instead.
TEST_F(SpkFixture, AMissingLinkLongBeforeTheCalendarIsReportedInSeconds) {
    const double start = -41255400998277.516;
    // The segment covers the Moon at both epochs, so the chain gets to body 3 and fails there, as
    // for a normal date. Only the form of the epoch in the message differs.
    load_spk({constant_segment(301, 3, start, start + 100, {1, 2, 3})});
    for (double et : {start, start + 50}) {
        const auto error = error_of([&] { toolkit::barycentric_state(301, et); });
        ASSERT_TRUE(error) << et;
        EXPECT_EQ(error->code, "SPICE(SPKINSUFFDATA)");
        // std::to_string writes six decimals and no exponent, and the message is expected in that
        // same form.
        EXPECT_NE(error->message.find(std::to_string(et) + " (TDB seconds past J2000)"), std::string::npos)
            << error->message;
    }
}

// Bodies 5 and 6 are each other's centre and 7 is its own, so neither chain reaches 0. The walk
// has to end by a limit on the number of links.
TEST_F(SpkFixture, CentresThatFormALoopAreReported) {
    load_spk({constant_segment(5, 6, -100, 100, {1, 0, 0}), constant_segment(6, 5, -100, 100, {1, 0, 0}),
              constant_segment(7, 7, -100, 100, {1, 0, 0})});
    for (int body : {5, 7}) {
        const auto error = error_of([&] { toolkit::barycentric_state(body, 0); });
        ASSERT_TRUE(error) << body;
        EXPECT_EQ(error->code, "SPICE(TOOMANYHOPS)") << body;
    }
}

// Each damaged segment must give a report, and keep giving it, rather than numbers.
TEST_F(SpkFixture, DamagedSegmentsAreReported) {
    struct Case {
        const char* what;
        std::function<std::vector<unsigned char>()> image;
        const char* code;
    };
    // The words are record start, record length, record size and record count, 0, 100, 11 and 2
    // for the undamaged segment. Two records of 11 words and these four make 26 words in total.
    const auto with_directory = [](std::array<double, 4> directory) {
        auto s = two_record_type2();
        s.directory = directory;
        return spk_image({s});
    };
    // Word addresses are in the summary: begin at byte 1024 + 24 + 16 + 16, end 4 bytes later.
    const auto with_end = [](std::int32_t end) {
        auto bytes = spk_image({two_record_type2()});
        // The four integers after the two epochs are followed by the begin address at offset 32
        // and the end address at 36. Data starts at word 385, so the undamaged segment ends at
        // 410. An end of 386 leaves two words, too few for the four of the directory.
        std::memcpy(&bytes[1024 + 24 + 36], &end, 4);
        return bytes;
    };
    // Sizes 10 and 12 disagree with the 26 words present, and neither gives three components an
    // equal number of coefficients. A count of 1e300 is beyond the range of a 64-bit integer.
    const Case cases[] = {
        {"record size one short", [&] { return with_directory({0, 100, 10, 2}); }, "SPICE(BADSEGMENT)"},
        {"one record too many", [&] { return with_directory({0, 100, 11, 3}); }, "SPICE(BADSEGMENT)"},
        {"no records", [&] { return with_directory({0, 100, 11, 0}); }, "SPICE(BADSEGMENT)"},
        {"record size not a whole number", [&] { return with_directory({0, 100, 11.5, 2}); }, "SPICE(BADSEGMENT)"},
        {"record size not 2 + 3n", [&] { return with_directory({0, 100, 12, 2}); }, "SPICE(BADSEGMENT)"},
        {"zero record length", [&] { return with_directory({0, 0, 11, 2}); }, "SPICE(BADSEGMENT)"},
        {"NaN record start", [&] { return with_directory({not_a_number, 100, 11, 2}); }, "SPICE(BADSEGMENT)"},
        {"huge record count", [&] { return with_directory({0, 100, 11, 1e300}); }, "SPICE(BADSEGMENT)"},
        {"end address before the directory fits", [&] { return with_end(386); }, "SPICE(BADSEGMENT)"},
        {"end address past the file", [&] { return with_end(100000); }, "SPICE(DAFBEGGTEND)"},
        {"file cut inside the segment",
         [] {
             auto bytes = spk_image({two_record_type2()});
             // Twenty of the 26 words remain, so the cut falls in the second record and the
             // directory is gone as well.
             bytes.resize(3 * 1024 + 8 * 20);
             return bytes;
         },
         "SPICE(DAFBEGGTEND)"},
        {"zero radius",
         [] {
             auto s = two_record_type2();
             // The epoch is scaled by the radius, and at 50, the midpoint of this record, that
             // would be 0 / 0.
             s.records[0][1] = 0;
             return spk_image({s});
         },
         "SPICE(BADSEGMENT)"},
        {"type 13",
         [] {
             auto s = two_record_type2();
             s.type = 13;
             return spk_image({s});
         },
         "SPICE(SPKTYPENOTSUPP)"},
        {"frame ECLIPJ2000",
         [] {
             auto s = two_record_type2();
             // Only the frame id changes; the numbers stay valid but would be in other axes than
             // the caller expects.
             s.frame = 17;
             return spk_image({s});
         },
         "SPICE(NOTSUPPORTED)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit::kernel_state().loaded.clear();
        // The older segment is intact and covers epoch 50. Falling back to it would hide the
        // damage behind a plausible position of (1, 1, 1), so it is loaded first and the damaged
        // file takes precedence.
        load_spk({constant_segment(301, 3, -1000, 1000, {1, 1, 1})}, "older.bsp");
        load_image(c.image(), KernelKind::spk, "damaged.bsp");
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The loads above run outside error_of, so the report is expected from the lookup and
            // not from loading.
            const auto error = error_of([] { toolkit::geometric_state(301, 50, 3); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.code) << error->message;
        }
    }
}

namespace {

const char* de421_spk() { return "de421_excerpt_2022_2025.bsp"; }

class De421Spk : public BinaryKernelTest {
protected:
    void SetUp() override {
        BinaryKernelTest::SetUp();
        // The base setup comes first, and the excerpt is then loaded on top of it if the shared
        // data is there.
        if (shared_data_present()) load_file((shared_dir() / "kernels" / de421_spk()).string(), KernelKind::spk);
    }
};

}  // namespace

TEST_F(De421Spk, MoonFromEarthIsTheToolkitsBitForBit) {
    REQUIRE_SHARED_DATA();
    const double et = 792201669.18495131;
    const Vec3 moon{87435.889385451825, 321466.90644979838, 175650.63196973654};
    EXPECT_EQ(toolkit::geometric_state(301, et, 399).position, moon);
    EXPECT_EQ(toolkit::geometric_position(301, et, 399), moon);
    // Exchanging target and observer must only flip the signs, without a change in rounding.
    EXPECT_EQ(toolkit::geometric_state(399, et, 301).position, -moon);
}

TEST_F(De421Spk, SegmentDirectoriesAreTheFilesOwn) {
    REQUIRE_SHARED_DATA();
    struct Case {
        int body, centre;
        double init, interval;
        std::int64_t size, count;
    };
    // Record sizes 41 and 35 are 2 + 3 * 13 and 2 + 3 * 11, so the Moon has 13 coefficients for
    // each component and the Sun 11. The Moon's records last 345600 seconds, which is four days.
    const Case cases[] = {{301, 3, 694267200, 345600, 41, 366}, {10, 0, 693230400, 1382400, 35, 93}};
    for (const auto& c : cases) {
        const auto* s = toolkit::find_segment(c.body, 792201669.18495131);
        ASSERT_NE(s, nullptr) << c.body;
        EXPECT_EQ(s->centre, c.centre);
        EXPECT_EQ(s->type, 2);
        EXPECT_EQ(s->frame, 1);
        EXPECT_EQ(s->init, c.init);
        EXPECT_EQ(s->interval, c.interval);
        EXPECT_EQ(s->record_size, c.size);
        EXPECT_EQ(s->record_count, c.count);
    }
}

// Every geometric J2000 record of the oracle: Moon/Earth both ways and Sun from Moon (through the SSB).
TEST_F(De421Spk, GeometricPositionsMatchTheToolkit) {
    REQUIRE_SHARED_DATA();
    int checked = 0, identical = 0;
    double worst = 0;
    for (const auto& call : oracle_calls("spkpos")) {
        // Fields 3 and 4 are the frame and the correction. Rotated or corrected positions would
        // bring other code into the comparison, so those records are passed over.
        if (call.fields[3] != "J2000" || call.fields[4] != "NONE") continue;
        const int target = *toolkit::body_code(call.fields[1]);
        const int observer = *toolkit::body_code(call.fields[5]);
        const double et = call.number(2);
        const Vec3 expected{call.number(6), call.number(7), call.number(8)};
        const Vec3 p = toolkit::geometric_state(target, et, observer).position;
        EXPECT_EQ(toolkit::geometric_position(target, et, observer), p);
        const double range = toolkit::norm(expected);
        for (int k = 0; k < 3; ++k) {
            // The difference is divided by the whole distance and not by the component, so a
            // component close to zero does not inflate it. The limit of 2e-15 is about nine times
            // the spacing of doubles at 1.
            const double difference = std::fabs(p[k] - expected[k]) / range;
            worst = std::fmax(worst, difference);
            EXPECT_LE(difference, 2e-15) << call.fields[1] << " from " << call.fields[5] << " at " << call.fields[2];
        }
        identical += p == expected;
        ++checked;
    }
    // The count guards against a filter that matches nothing. The number of identical results is
    // only printed; it is not a condition of the test.
    EXPECT_EQ(checked, 104);
    std::printf("geometric J2000: %d of %d identical, largest relative difference %.3g\n", identical, checked, worst);
}

TEST_F(De421Spk, PositionsAloneAreTheStatesPositions) {
    REQUIRE_SHARED_DATA();
    // A step of 7.3 days is no multiple of the four-day records, so the epochs fall at changing
    // places within them.
    for (double et = 695e6; et < 820e6; et += 86400 * 7.3) {
        for (int body : {301, 399, 10, 3}) {
            // The function for positions alone must not round differently from the one that also
            // gives velocities.
            EXPECT_EQ(toolkit::barycentric_position(body, et), toolkit::barycentric_state(body, et).position) << et;
        }
        EXPECT_EQ(toolkit::geometric_position(10, et, 301), toolkit::geometric_state(10, et, 301).position) << et;
    }
}

// Type 2 velocity is the derivative of the position series: a central difference agrees closely.
TEST_F(De421Spk, VelocityIsTheDerivativeOfPosition) {
    REQUIRE_SHARED_DATA();
    const double et = 792201669.18495131, h = 1.0;
    const auto v = toolkit::geometric_state(301, et, 399).velocity;
    // The difference spans two seconds. Positions of some 3e5 km are spaced about 6e-11 apart as
    // doubles, so the rounding error in the quotient stays well below the limit of 1e-8.
    const Vec3 difference = toolkit::geometric_position(301, et + h, 399) - toolkit::geometric_position(301, et - h, 399);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], difference[k] / (2 * h), 1e-8) << k;
}

namespace {

toolkit::State single(int body, double et) {
    const auto* segment = toolkit::find_segment(body, et);
    EXPECT_NE(segment, nullptr) << body;
    // The expectation above does not stop the function, and a fatal one cannot be used where a
    // value is returned. A missing segment therefore yields an empty state and not a null
    // dereference.
    return segment ? toolkit::segment_state(*segment, et) : toolkit::State{};
}

void expect_same_bits(const toolkit::State& a, const toolkit::State& b, double et) {
    EXPECT_EQ(a.position, b.position) << "et " << et;
    EXPECT_EQ(a.velocity, b.velocity) << "et " << et;
}

}  // namespace

// Chains evaluate their links two at a time; each link must keep the bits it has alone, also when the
// two series differ in length (the Sun's 11 coefficients against the Moon's 13).
TEST_F(De421Spk, ChainedStatesAreSumsOfSingleSegmentStates) {
    REQUIRE_SHARED_DATA();
    for (double et = 695e6; et < 820e6; et += 86400 * 3.7) {
        // The brackets in these expectations matter because floating-point addition depends on its
        // order. Each side is summed up to the common centre first, and the observer's sum is then
        // subtracted from the target's.
        expect_same_bits(toolkit::geometric_state(301, et, 399), single(301, et) - single(399, et), et);
        expect_same_bits(toolkit::barycentric_state(301, et), single(301, et) + single(3, et), et);
        expect_same_bits(toolkit::geometric_state(10, et, 301), single(10, et) - (single(301, et) + single(3, et)), et);
        expect_same_bits(toolkit::geometric_state(399, et, 10), (single(399, et) + single(3, et)) - single(10, et), et);
    }
}

TEST_F(SpkFixture, ChainedStatesOfMixedSegmentsAreSumsOfSingleSegmentStates) {
    auto moon = one_record_type3();  // type 3 beside type 2
    auto earth = two_record_type2();
    // Earth reuses the Moon's two-record image under another target, so it has three coefficients
    // where the other two bodies have two.
    earth.target = 399;
    SpkSegmentImage emb{3, 0, 1, 2, 0, 200, 0, 200, {{100, 100, 1.5, 0.25, 2, -0.5, 0.125, 3}}, {}};  // 2 coefficients
    load_spk({moon, earth, emb});
    // The type 3 segment ends at 100, the last epoch that all three segments cover. It is also the
    // boundary at which Earth changes to its second record.
    for (double et : {0.0, 12.5, 50.0, 99.0, 100.0}) {
        expect_same_bits(toolkit::geometric_state(399, et, 0), single(399, et) + single(3, et), et);
        // Here a type 3 link, with its own velocity series, is paired with a type 2 link whose
        // velocity is a derivative.
        expect_same_bits(toolkit::geometric_state(301, et, 399), single(301, et) - single(399, et), et);
        expect_same_bits(toolkit::barycentric_state(301, et), single(301, et) + single(3, et), et);
    }
}
