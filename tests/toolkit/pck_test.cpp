/*
 * Checks binary orientation data from the segment to the rotation matrix. Small segments with
 * hand-computed series are written as images, loaded through the fixture and looked up by class id
 * and epoch, which yields three angles, their rates and a reference frame. The matrix functions
 * are tested apart from any file, against a written-out product and a numerical derivative. The
 * last tests use a real kernel and recorded results and need the shared data. Load order matters
 * throughout, since a later file or segment wins over an earlier one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "binary_kernels.h"
#include "daf_writer.h"
#include "oracle.h"
#include "pck.h"
#include "shared_data.h"

using toolkit::EulerAngles;
using toolkit::KernelKind;
using toolkit::Mat3;
using toolkit::Vec3;

namespace {

constexpr double pi = 3.1415926535897931;

// [psi]3 [theta]1 [phi]3 multiplied out by hand.
Mat3 euler_313(double phi, double theta, double psi) {
    const double cf = std::cos(phi), sf = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
    const double cp = std::cos(psi), sp = std::sin(psi);
    return {Vec3{cp * cf - sp * ct * sf, cp * sf + sp * ct * cf, sp * st},
            Vec3{-sp * cf - cp * ct * sf, -sp * sf + cp * ct * cf, cp * st}, Vec3{st * sf, -st * cf, ct}};
}

double largest_difference(const Mat3& a, const Mat3& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(a[i][j] - b[i][j]));
    return d;
}

EulerAngles angles(double phi, double theta, double psi, Vec3 rates = {}) { return {{phi, theta, psi}, rates, 1}; }

// The record holds its midpoint and radius, then a pair of coefficients for each angle whose
// second is zero, so the angle does not vary. For [-50, 50] it begins with 0 and 50.
PckSegmentImage constant_segment(int class_id, double start, double stop, const Vec3& a) {
    const double radius = (stop - start) / 2;
    return {class_id, 1, 2, start, stop, start, stop - start,
            {{start + radius, radius, a[0], 0, a[1], 0, a[2], 0}}, {}};
}

// One record over [0, 200]: phi = 0.5 + 0.25 T1, theta = 0.125 T2, psi = 100 - 2 T1 + T2.
PckSegmentImage type2_segment() {
    // Eleven words: midpoint, radius and three coefficients for each of three angles, which is 2 +
    // 3n with n = 3.
    return {31006, 1, 2, 0, 200, 0, 200, {{100, 100, 0.5, 0.25, 0, 0, 0, 0.125, 100, -2, 1}}, {}};
}

// One record over [0, 200]: angles 1 + T1, 2, 3 - T1; rates 0.5, 0.25 T1, -1.
PckSegmentImage type3_segment() {
    // Fourteen words: midpoint and radius, then six sets of two coefficients, the three angles
    // before the three rates.
    return {31006, 1, 3, 0, 200, 0, 200, {{100, 100, 1, 1, 2, 0, 3, -1, 0.5, 0, 0, 0.25, -1, 0}}, {}};
}

class PckFixture : public BinaryKernelTest {
protected:
    static void load_pck(const std::vector<PckSegmentImage>& segments, const std::string& name = "fixture.bpc") {
        load_image(pck_image(segments), KernelKind::pck, name);
    }
    // An empty result means that no segment served the epoch. Errors raised by the lookup are not
    // caught here, so they stay distinct from missing coverage.
    static std::optional<EulerAngles> at(int class_id, double et) {
        EulerAngles e;
        if (!toolkit::pck_euler_angles(class_id, et, e)) return std::nullopt;
        return e;
    }
};

}  // namespace

TEST(PckRotation, IsTheThreeOneThreeProduct) {
    struct Case {
        double phi, theta, psi;
        Mat3 expected;
    };
    // Quarter and half turns give matrices that can be checked by eye: psi = pi/2 alone makes the
    // first row (cos psi, sin psi, 0) = (0, 1, 0). The cosine of the double nearest pi/2 is not
    // exactly zero, hence the small tolerance.
    const Case cases[] = {
        {0, 0, 0, toolkit::identity()},
        {0, 0, pi / 2, {Vec3{0, 1, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}}},
        {0, pi / 2, 0, {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, -1, 0}}},
        {pi / 2, pi / 2, 0, {Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}}},
        {pi, 0, 0, {Vec3{-1, 0, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}}},
        {0.1, 0.2, 0.3, euler_313(0.1, 0.2, 0.3)},
        {-0.003168, 0.381695, 2.5, euler_313(-0.003168, 0.381695, 2.5)},
        {-7.0, 3.5, -13.25, euler_313(-7.0, 3.5, -13.25)},
    };
    for (const auto& c : cases) {
        const Mat3 m = toolkit::pck_rotation(angles(c.phi, c.theta, c.psi));
        EXPECT_LE(largest_difference(m, c.expected), 1e-15) << c.phi << " " << c.theta << " " << c.psi;
    }
    // At zero the sines and cosines are exact, so here the identity must come out without any
    // tolerance.
    EXPECT_EQ(toolkit::pck_rotation(angles(0, 0, 0)), toolkit::identity());
}

// Whole turns change nothing but rounding: the large accumulated angle of the Moon's frame.
TEST(PckRotation, ReducesLargeAnglesByWholeTurns) {
    const double two_pi = 6.283185307179586;
    for (double psi : {4664.19, -4664.19, 1e4 + 0.25}) {
        // Truncation goes toward zero, so the remainder keeps the sign of psi. 4664.19 holds 742
        // whole turns and -4664.19 holds -742.
        const double turns = std::trunc(psi / two_pi);
        const Mat3 m = toolkit::pck_rotation(angles(0.01, 0.38, psi));
        EXPECT_LE(largest_difference(m, euler_313(0.01, 0.38, psi - turns * two_pi)), 1e-15) << psi;
        // The double for two pi is slightly off, and removing 742 turns multiplies that error by
        // 742. The unreduced angle therefore agrees less closely than the one reduced in the same
        // way.
        EXPECT_LE(largest_difference(m, euler_313(0.01, 0.38, psi)), 1e-11) << psi;
    }
}

TEST(PckRotation, RateIsTheTimeDerivative) {
    struct Case {
        Vec3 a, rates;
    };
    // The last three cases move one angle at a time, so a wrong term in the derivative shows up by
    // itself. The second has the size of the Moon's angles and rates.
    const Case cases[] = {
        {{0.1, 0.2, 0.3}, {1e-3, 2e-3, 3e-3}},
        {{-0.003168, 0.381695, 4664.19}, {-1e-9, 3e-10, 2.66e-6}},
        {{2.0, -1.0, 0.5}, {0.0, 0.0, 1.0}},
        {{2.0, -1.0, 0.5}, {0.0, 1.0, 0.0}},
        {{2.0, -1.0, 0.5}, {1.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        const Mat3 rate = toolkit::pck_rotation_rate({c.a, c.rates, 1});
        // Central difference in time, the angles moving at their rates.
        const double h = 1e-3 / toolkit::norm(c.rates);
        // The step is 1e-3 divided by the size of the rates, so the angles move 1e-3 radians each
        // way whether the rotation is fast or slow. For a rate of 2.66e-6 that is about 376
        // seconds.
        const auto moved = [&](double dt) {
            return toolkit::pck_rotation(angles(c.a[0] + c.rates[0] * dt, c.a[1] + c.rates[1] * dt, c.a[2] + c.rates[2] * dt));
        };
        const Mat3 ahead = moved(h), behind = moved(-h);
        double worst = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                worst = std::fmax(worst, std::fabs(rate[i][j] - (ahead[i][j] - behind[i][j]) / (2 * h)));
        // A central difference is off by roughly a sixth of the squared angle step, about 2e-7 of
        // the rate for 1e-3 radians, so the limit grows with the rates and leaves some room.
        EXPECT_LE(worst, 1e-6 * toolkit::norm(c.rates)) << c.a[0] << " " << c.a[1] << " " << c.a[2];
    }
}

// Rates are derivatives in s divided by the radius of 100 seconds. At 150, s = 0.5 and T2 = -0.5,
// so psi = 100 - 1 - 0.5 = 98.5, and its rate is (-2 + 4 * 0.5) / 100 = 0.
TEST_F(PckFixture, Type2GivesAnglesAndTheirDerivatives) {
    load_pck({type2_segment()});
    struct Case {
        double et;
        Vec3 angles, rates;
    };
    // s = (et - 100) / 100; T2 = 2 s^2 - 1, T2' = 4 s
    const Case cases[] = {
        {100, {0.5, -0.125, 99}, {0.25 / 100, 0, -2.0 / 100}},
        {150, {0.625, -0.0625, 98.5}, {0.25 / 100, 0.25 / 100, 0}},
        {0, {0.25, 0.125, 103}, {0.25 / 100, -0.5 / 100, -6.0 / 100}},
        {200, {0.75, 0.125, 99}, {0.25 / 100, 0.5 / 100, 2.0 / 100}},
    };
    for (const auto& c : cases) {
        const auto e = at(31006, c.et);
        ASSERT_TRUE(e) << c.et;
        EXPECT_EQ(e->angles, c.angles) << c.et;
        EXPECT_EQ(e->rates, c.rates) << c.et;
        EXPECT_EQ(e->reference_frame, 1);
    }
}

// The stored rates are used as they are, without division by the radius: phi has rate 0.5, while
// the derivative of its angle series would be 1 / 100. Theta's rate is 0.25 * 0.5 = 0.125.
TEST_F(PckFixture, Type3TakesRatesFromTheirOwnSets) {
    load_pck({type3_segment()});
    const auto e = at(31006, 150);  // s = 0.5
    ASSERT_TRUE(e);
    EXPECT_EQ(e->angles, (Vec3{1.5, 2, 2.5}));
    EXPECT_EQ(e->rates, (Vec3{0.5, 0.125, -1}));
}

// Missing orientation data is an ordinary false result and no error, even before anything is
// loaded. Coverage includes its end, so 200 is found and 200.5 is not.
TEST_F(PckFixture, UncoveredEpochsAndOtherFramesFindNothing) {
    EXPECT_FALSE(at(31006, 100));  // nothing loaded at all
    load_image(spk_image({{301, 3, 1, 2, 0, 200, 0, 200, {{100, 100, 1, 0, 2, 0, 3, 0}}, {}}}), KernelKind::spk,
               "not_a_pck.bsp");
    EXPECT_FALSE(at(301, 100));  // SPK segments are no orientation data
    load_pck({type2_segment()});
    EXPECT_FALSE(at(31006, -0.5));
    EXPECT_FALSE(at(31006, 200.5));
    EXPECT_FALSE(at(31007, 100));
    EXPECT_TRUE(at(31006, 200));
}

// The frame id is returned as stored and is not limited to 1.
TEST_F(PckFixture, TheReferenceFrameIsPassedOn) {
    auto s = type2_segment();
    s.reference_frame = 17;
    load_pck({s});
    EXPECT_EQ(at(31006, 100)->reference_frame, 17);
}

// A = [-100, 100] and A2 = [-50, 50] in one file, B = [-10, 10] in a later one; phi names the segment.
TEST_F(PckFixture, LaterFilesAndLaterSegmentsTakePrecedence) {
    load_pck({constant_segment(31006, -100, 100, {1, 0, 0}), constant_segment(31006, -50, 50, {2, 0, 0})}, "a.bpc");
    load_pck({constant_segment(31006, -10, 10, {3, 0, 0})}, "b.bpc");
    // An expected value of 0 stands for no coverage. 10.5 lies outside B, so the search goes back
    // to the first file, where A2 comes after A and wins; 70 is outside A2 too and leaves A. The
    // order jumps between segments and repeats 0, so a segment remembered from one lookup is tried
    // against a different answer.
    const std::pair<double, double> cases[] = {{0, 3},  {10, 3},  {10.5, 2}, {-50, 2}, {70, 1},
                                               {-60, 1}, {100, 1}, {0, 3},   {100.5, 0}, {-10, 3}};
    for (const auto& [et, served_by] : cases) {
        const auto e = at(31006, et);
        if (served_by == 0) {
            EXPECT_FALSE(e) << et;
        } else {
            ASSERT_TRUE(e) << et;
            EXPECT_EQ(e->angles[0], served_by) << et;
        }
    }
}

TEST_F(PckFixture, DamagedSegmentsAreReported) {
    struct Case {
        const char* what;
        std::function<std::vector<unsigned char>()> image;
        const char* code;
    };
    // The four words are record start, record length, record size and record count. For the
    // undamaged segment they would be 0, 200, 11 and 1.
    const auto with_directory = [](std::array<double, 4> directory) {
        auto s = type2_segment();
        s.directory = directory;
        return pck_image({s});
    };
    // Each case breaks one thing. The last one is labelled as a PCK but gives its segment the four
    // leading integers of an SPK summary, one more than a PCK summary has.
    const Case cases[] = {
        {"record size not 2 + 3n", [&] { return with_directory({0, 200, 10, 1}); }, "SPICE(BADSEGMENT)"},
        {"two records claimed", [&] { return with_directory({0, 200, 11, 2}); }, "SPICE(BADSEGMENT)"},
        {"negative record length", [&] { return with_directory({0, -200, 11, 1}); }, "SPICE(BADSEGMENT)"},
        {"file cut inside the segment",
         [] {
             auto bytes = pck_image({type2_segment()});
             // The segment data starts after three blocks of 1024 bytes, and six of its words are
             // kept, fewer than the eleven of its single record.
             bytes.resize(3 * 1024 + 8 * 6);
             return bytes;
         },
         "SPICE(DAFBEGGTEND)"},
        {"type 20",
         [] {
             auto s = type2_segment();
             s.type = 20;
             return pck_image({s});
         },
         "SPICE(PCKTYPENOTSUPP)"},
        {"SPK descriptors", [] { return daf_image("PCK", {{{31006, 1, 2, 0}, 0, 200, 0, 200, {{100, 100, 1, 0, 2, 0, 3, 0}}, {}}}); },
         "SPICE(BADSUMMARYSIZE)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files from the previous case would otherwise stay loaded and could answer the lookup.
        toolkit::kernel_state().loaded.clear();
        // This sound segment covers the epoch as well. A lookup that skipped the damaged file
        // would return its angles, and the missing error would fail the test.
        load_pck({constant_segment(31006, -1000, 1000, {1, 1, 1})}, "older.bpc");
        load_image(c.image(), KernelKind::pck, "damaged.bpc");
        // The second attempt shows that a failed lookup leaves nothing behind that would let the
        // next one succeed.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto error = error_of([] {
                EulerAngles e;
                toolkit::pck_euler_angles(31006, 100, e);
            });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.code) << error->message;
        }
    }
}

namespace {

class De421Pck : public BinaryKernelTest {
protected:
    void SetUp() override {
        BinaryKernelTest::SetUp();
        // The kernel is loaded only where the shared data exists, so setup also completes without
        // it.
        if (shared_data_present())
            load_file((shared_dir() / "kernels" / "moon_pa_de421_1900-2050.bpc").string(), KernelKind::pck);
    }
};

}  // namespace

TEST_F(De421Pck, AnglesOfTheMoonsPrincipalAxes) {
    REQUIRE_SHARED_DATA();
    EulerAngles e;
    ASSERT_TRUE(toolkit::pck_euler_angles(31006, 788961600.0, e));  // 2025 JAN 01 00:00 TDB
    EXPECT_NEAR(e.angles[0], -0.003168, 1e-6);
    EXPECT_NEAR(e.angles[1], 0.381695, 1e-6);
    // The angle is not reduced to one turn: 4664.19 is about 742 turns accumulated.
    EXPECT_NEAR(e.angles[2], 4664.19, 0.01);
    EXPECT_NEAR(e.rates[2], 2 * pi / (27.321661 * 86400), 5e-8);  // about one turn a sidereal month
    EXPECT_EQ(e.reference_frame, 1);
    // Coverage is the segment's, 1900 JAN 01 to 2051 JAN 01 TDB, both ends included.
    EXPECT_TRUE(toolkit::pck_euler_angles(31006, -3155716800.0, e));
    EXPECT_TRUE(toolkit::pck_euler_angles(31006, 1609416000.0, e));
    // Half a second beyond either end already finds nothing.
    EXPECT_FALSE(toolkit::pck_euler_angles(31006, -3155716800.5, e));
    EXPECT_FALSE(toolkit::pck_euler_angles(31006, 1609416000.5, e));
}

// MOON_PA is MOON_PA_DE421 through an identity matrix, so J2000 -> MOON_PA is the PCK rotation alone.
TEST_F(De421Pck, RotationIsTheToolkitsBitForBit) {
    REQUIRE_SHARED_DATA();
    int checked = 0;
    for (const auto& call : oracle_calls("pxform")) {
        // Fields 1 and 2 are the two frames, field 3 is the epoch, and the matrix follows row by
        // row from field 4, so m[1][2] is field 9.
        if (call.fields[1] != "J2000" || call.fields[2] != "MOON_PA") continue;
        EulerAngles e;
        ASSERT_TRUE(toolkit::pck_euler_angles(31006, call.number(3), e));
        const Mat3 m = toolkit::pck_rotation(e);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], call.number(4 + 3 * i + j)) << i << " " << j;
        ++checked;
    }
    // Without this count the test would pass when no recorded call matches the filter.
    EXPECT_EQ(checked, 1);
}
