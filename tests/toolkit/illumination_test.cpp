/*
 * Compares ilumin_c with recorded calls, then checks its surface normal and its error reports. The
 * recorded calls run in this process on the DE421 set, which is loaded once. Tests that replace
 * the Moon's radii, leave out a kernel or expect a failure run the probe in a child process, so
 * their kernels do not reach the other tests. Those tests read results and error codes from the
 * child's output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "child_process.h"
#include "de421_set.h"
#include "illumination.h"
#include "linalg.h"
#include "oracle.h"

using toolkit::Vec3;

TEST(Ilumin, ReproducesTheToolkitAtTheSweepsPointsAndEpochs) {
    REQUIRE_SHARED_DATA();
    load_de421_set_once();
    const auto calls = oracle_calls("ilumin");
    ASSERT_EQ(calls.size(), 752u);
    std::map<std::string, std::array<double, 3>> largest;  // epoch s, srfvec relative, angle rad
    for (const auto& call : calls) {
        // Fields 1 to 6 are the arguments in call order without the point, 7 to 9 the point, 10
        // the target epoch, 11 to 13 the surface vector and 14 to 16 the phase, incidence and
        // emission angles.
        const double spoint[3] = {call.number(7), call.number(8), call.number(9)};
        double trgepc, srfvec[3], angles[3];
        ilumin_c(call.fields[1].c_str(), call.fields[2].c_str(), call.number(3), call.fields[4].c_str(),
                 call.fields[5].c_str(), call.fields[6].c_str(), spoint, &trgepc, srfvec, &angles[0], &angles[1],
                 &angles[2]);
        auto& worst = largest[call.fields[5]];
        const std::string where = call.fields[5] + " at " + call.fields[3] + " point " + call.fields[7];
        worst[0] = std::fmax(worst[0], std::fabs(trgepc - call.number(10)));
        // Near epoch 792201669 adjacent doubles are about 1.2e-7 s apart, so this allows two
        // rounding steps.
        EXPECT_NEAR(trgepc, call.number(10), 2.5e-7) << where;
        const double range = std::hypot(call.number(11), call.number(12), call.number(13));
        for (int k = 0; k < 3; ++k) {
            // Dividing by the recorded range makes the limit relative: at 400000 km, 1e-13 allows
            // 4e-8 km.
            const double difference = std::fabs(srfvec[k] - call.number(11 + k)) / range;
            worst[1] = std::fmax(worst[1], difference);
            EXPECT_LE(difference, 1e-13) << where;
        }
        for (int k = 0; k < 3; ++k) {
            const double difference = std::fabs(angles[k] - call.number(14 + k));
            worst[2] = std::fmax(worst[2], difference);
            EXPECT_LE(difference, 1e-13) << where << " angle " << k;
        }
    }
    for (const auto& [correction, worst] : largest)
        std::printf("ilumin %-5s largest differences: trgepc %.3g s, srfvec %.3g relative, angles %.3g rad\n",
                    correction.c_str(), worst[0], worst[1], worst[2]);
}

TEST(Ilumin, TheNormalIsTheEllipsoidsNotTheRadialDirection) {
    REQUIRE_SHARED_DATA();
    // A strongly flattened Moon and a point off its surface: the normal at (x, y, z) is (x/a^2, y/b^2, z/c^2).
    const auto run = run_child({TOOLKIT_PROBE, "furnsh", de421_list_file(), "furnsh",
                                text_kernel_file("BODY301_RADII = ( 2000 1000 1000 )"), "ilumin", "Ellipsoid", "MOON", "792201669.18495131",
                                "MOON_ME", "CN+S", "EARTH", "1000", "1000", "0"});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    double trgepc, v[3], phase, incidence, emission;
    // The literal text must match one "furnsh ok" line for each of the two loads, or fewer than
    // seven numbers are read.
    ASSERT_EQ(std::sscanf(run.out.c_str(), "furnsh ok\nfurnsh ok\n%lf %lf %lf %lf %lf %lf %lf", &trgepc, &v[0], &v[1], &v[2],
                          &phase, &incidence, &emission),
              7);
    // The surface vector runs from the observer to the point, while emission is measured towards
    // the observer, so the sign is turned.
    const Vec3 to_observer = {-v[0], -v[1], -v[2]};
    // With a = 2000 and b = 1000 the normal is (0.00025, 0.001, 0), about 76 degrees from x, where
    // the radial direction is at 45. That gap of roughly 0.54 rad is what makes the final check
    // able to tell them apart.
    const double ellipsoid = toolkit::separation_angle(Vec3{1000.0 / 4e6, 1000.0 / 1e6, 0}, to_observer);
    const double radial = toolkit::separation_angle(Vec3{1, 1, 0}, to_observer);
    EXPECT_NEAR(emission, ellipsoid, 1e-12);
    EXPECT_GT(std::fabs(emission - radial), 0.1);
}

TEST(Ilumin, ReportsBadArgumentsAndMissingData) {
    REQUIRE_SHARED_DATA();
    struct Case {
        std::vector<std::string> args;  // method, target, fixref, correction, observer
        std::set<std::string> omit;
        std::string extra;  // assignments loaded after the set
        const char* code;
    };
    // An ellipsoid needs three radii; loaded after the set, these two replace the full list.
    const std::string two_radii = "BODY301_RADII = ( 1737.4 1737.4 )";
    const Case cases[] = {
        {{"Ellipsoid", "MOON", "MOON_ME", "CN+S", "EARTH"}, {"pck00010.tpc"}, "", "SPICE(KERNELVARNOTFOUND)"},
        {{"Ellipsoid", "MOON", "MOON_ME", "CN+S", "EARTH"}, {}, two_radii, "SPICE(BADAXISLENGTH)"},
        {{"Ellipsoid", "MOON", "J2000", "CN+S", "EARTH"}, {}, "", "SPICE(INVALIDFRAME)"},
        {{"Sphere", "MOON", "MOON_ME", "CN+S", "EARTH"}, {}, "", "SPICE(BADMETHODSYNTAX)"},
        {{"Ellipsoid", "MOON", "MOON_ME", "CN+Q", "EARTH"}, {}, "", "SPICE(INVALIDOPTION)"},
        {{"Ellipsoid", "MOON", "MOON_ME", "CN+S", "NOWHERE"}, {}, "", "SPICE(IDCODENOTFOUND)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {TOOLKIT_PROBE, "furnsh", de421_list_file(c.omit)};
        // The extra kernel has to come after the set, because the later assignment wins.
        if (!c.extra.empty()) argv.insert(argv.end(), {"furnsh", text_kernel_file(c.extra)});
        argv.insert(argv.end(), {"ilumin", c.args[0], c.args[1], "792201669.18495131", c.args[2], c.args[3], c.args[4],
                                 "1736.6", "0", "0"});
        const auto run = run_child(argv);
        EXPECT_EQ(run.exit_status, 1) << c.code;
        EXPECT_NE(run.out.find(std::string(c.code) + " --"), std::string::npos) << run.out;
        // The report must also name the entry point that was called, not just the error code.
        EXPECT_NE(run.out.find("ilumin_c"), std::string::npos) << run.out;
    }
}
