/*
 * Compares spkpos_c and the correction parser with reference calls and fixed values. The first two
 * tests load the DE421 kernels into this process, call spkpos_c directly and compare the numbers
 * it returns. The parser test needs no kernels and looks only at the settings drawn from a
 * correction name. The failure cases run a probe program in a child process instead, because an
 * error there prints a report and ends the process with status 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "child_process.h"
#include "corrections.h"
#include "de421_set.h"
#include "errors.h"
#include "oracle.h"

TEST(Spkpos, ReproducesTheToolkitForEveryCorrection) {
    REQUIRE_SHARED_DATA();
    load_de421_set_once();
    const auto calls = oracle_calls("spkpos");
    ASSERT_EQ(calls.size(), 156u);
    // Geometric positions to 2e-15 relative, light-time corrected ones to 1e-14.
    std::map<std::string, double> largest;
    // Fields 1 to 5 of a reference call are target, epoch, frame, correction and observer; 6 to 8
    // hold the expected position and 9 the light time.
    for (const auto& call : calls) {
        const std::string& correction = call.fields[4];
        double p[3], lt;
        spkpos_c(call.fields[1].c_str(), call.number(2), call.fields[3].c_str(), correction.c_str(),
                 call.fields[5].c_str(), p, &lt);
        const double bound = correction == "NONE" ? 2e-15 : 1e-14;
        // Differences are divided by the whole distance rather than by the component, so a
        // component near zero cannot inflate the ratio.
        const double range = std::hypot(call.number(6), call.number(7), call.number(8));
        // A key seen for the first time starts at zero, so the reference serves as a running
        // maximum per frame and correction.
        double& worst = largest[call.fields[3] + " " + correction];
        for (int k = 0; k < 3; ++k) {
            const double difference = std::fabs(p[k] - call.number(6 + k)) / range;
            worst = std::fmax(worst, difference);
            EXPECT_LE(difference, bound) << call.fields[1] << " from " << call.fields[5] << " " << call.fields[3] << " "
                                         << correction << " at " << call.fields[2];
        }
        EXPECT_LE(relative_difference(lt, call.number(9)), bound);
    }
    for (const auto& [what, worst] : largest) std::printf("spkpos %-14s largest relative difference %.3g\n", what.c_str(), worst);
}

TEST(Spkpos, GeometricEarthFromMoonIsItsOwnComputationButAgreesWithTheNegation) {
    REQUIRE_SHARED_DATA();
    load_de421_set_once();
    double moon[3], earth[3], lt;
    spkpos_c("MOON", 792201669.18495131, "J2000", "NONE", "EARTH", moon, &lt);
    // Lower-case names and a correction padded with blanks must be read like the plain forms
    // above.
    spkpos_c("earth", 792201669.18495131, "j2000", " none ", "moon", earth, &lt);
    EXPECT_EQ(moon[0], 87435.889385451825);
    EXPECT_EQ(moon[1], 321466.90644979838);
    EXPECT_EQ(moon[2], 175650.63196973654);
    // Compared without tolerance: swapping target and observer may change nothing but the sign.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(earth[k], -moon[k]);
}

TEST(Corrections, ParseTheToolkitsNamesOnly) {
    using LT = toolkit::Correction::LightTime;
    struct Case {
        const char* name;
        LT light_time;
        bool stellar, transmission;
    };
    const Case cases[] = {{"NONE", LT::none, false, false},        {"lt", LT::one_update, false, false},
                          {" LT + S ", LT::one_update, true, false}, {"CN", LT::converged, false, false},
                          {"CN+S", LT::converged, true, false},     {"XCN+S", LT::converged, true, true},
                          {"XLT", LT::one_update, false, true}};
    for (const auto& c : cases) {
        const auto parsed = toolkit::parse_correction(c.name);
        EXPECT_EQ(parsed.light_time, c.light_time) << c.name;
        EXPECT_EQ(parsed.stellar, c.stellar) << c.name;
        EXPECT_EQ(parsed.transmission, c.transmission) << c.name;
    }
    // A stellar part needs a light-time part before it, so S and NONE+S fail; X needs one after
    // it, so XNONE fails.
    for (const char* bad : {"S", "LT+", "CN+X", "NONE+S", "XNONE", ""}) {
        try {
            toolkit::parse_correction(bad);
            ADD_FAILURE() << "'" << bad << "' was accepted";
        } catch (const toolkit::Error& error) {
            EXPECT_EQ(error.code, "SPICE(INVALIDOPTION)") << bad;
        }
    }
}

TEST(Spkpos, ReportsMissingEphemerisAndBadNames) {
    REQUIRE_SHARED_DATA();
    struct Case {
        std::vector<std::string> call;
        std::set<std::string> omit;
        const char* code;
    };
    const std::string et = "789523269.18411577";
    // Each row spoils one thing about a request that otherwise works. In the second row the epoch
    // 1e9 s past J2000 falls in 2031, beyond the loaded data.
    const Case cases[] = {
        {{"MOON", et, "J2000", "NONE", "EARTH"}, {"de421_excerpt_2022_2025.bsp"}, "SPICE(NOLOADEDFILES)"},
        {{"MOON", "1e9", "J2000", "NONE", "EARTH"}, {}, "SPICE(SPKINSUFFDATA)"},
        {{"MOON", et, "J2000", "NONE", "PLANET X"}, {}, "SPICE(IDCODENOTFOUND)"},
        {{"MOON", et, "J2000", "LT+Q", "EARTH"}, {}, "SPICE(INVALIDOPTION)"},
        {{"MOON", et, "NO_FRAME", "NONE", "EARTH"}, {}, "SPICE(UNKNOWNFRAME)"},
        {{"MOON", et, "J2000", "NONE", "MOON"}, {}, "SPICE(BODIESNOTDISTINCT)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {TOOLKIT_PROBE, "furnsh", de421_list_file(c.omit), "spkpos"};
        argv.insert(argv.end(), c.call.begin(), c.call.end());
        const auto run = run_child(argv);
        EXPECT_EQ(run.exit_status, 1) << c.code;
        EXPECT_NE(run.out.find(std::string(c.code) + " --"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("spkpos_c"), std::string::npos) << run.out;
    }
}
