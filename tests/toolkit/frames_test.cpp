/*
 * Checks frame rotations against matrices worked out by hand, against recorded pxform calls, and
 * for the errors that bad input must give. The fixed-offset tests write their frames straight into
 * the process-wide pool and need no kernel files, while the lunar tests rely on the shared DE421
 * kernels. Pool entries are not removed afterwards, so each test frame needs a name and id of its
 * own. Failures of toolkit::rotation are caught in this process as toolkit::Error; those of
 * pxform_c are read from a child's exit status and output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "child_process.h"
#include "de421_set.h"
#include "errors.h"
#include "frames.h"
#include "kernel_state.h"
#include "oracle.h"

using toolkit::Mat3;
using toolkit::Vec3;

namespace {

// The element type picks between the two overloads, so callers spell out the vector type instead
// of passing a bare braced list.
void define(const std::string& name, std::vector<double> numbers) {
    toolkit::kernel_state().pool.assign(name, toolkit::PoolValue{false, std::move(numbers), {}}, false);
}
void define(const std::string& name, std::vector<std::string> texts) {
    toolkit::kernel_state().pool.assign(name, toolkit::PoolValue{true, {}, std::move(texts)}, false);
}

// A fixed-offset frame relative to `relative`, defined straight into the pool.
void define_tk_frame(const std::string& name, int id, const std::string& relative) {
    // Two lookups have to agree: FRAME_<name> gives the id, and the FRAME_<id>_ items describe the
    // frame. Class 4 is the fixed-offset class, whose details sit under TKFRAME_<id>_.
    const std::string prefix = "FRAME_" + std::to_string(id) + "_";
    define("FRAME_" + name, std::vector<double>{double(id)});
    define(prefix + "NAME", std::vector<std::string>{name});
    define(prefix + "CLASS", std::vector<double>{4});
    define(prefix + "CLASS_ID", std::vector<double>{double(id)});
    define(prefix + "CENTER", std::vector<double>{399});
    // This leaves the definition incomplete: the caller must still add TKFRAME_<id>_SPEC and the
    // values that spec calls for before asking for a rotation.
    define("TKFRAME_" + std::to_string(id) + "_RELATIVE", std::vector<std::string>{relative});
}

void expect_matrix(const Mat3& got, const Mat3& want, double tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], tolerance) << what << " [" << i << "][" << j << "]";
}

int frame_id(const char* name) { return toolkit::frame_named(name).id; }

}  // namespace

TEST(FixedOffsetFrames, FollowTheFramesKernelConventions) {
    // 90 degrees about each axis, as ANGLES (TK -> RELATIVE = [a1]i1 [a2]i2 [a3]i3) and the same offset as
    // MATRIX (rows are RELATIVE -> TK) and, about x, as a QUATERNION (scalar first, TK -> RELATIVE).
    struct Case {
        int axis;
        Mat3 j2000_to_tk;
    };
    // The columns show where the J2000 axes go: in the first case J2000 y, (0, 1, 0), becomes (0,
    // 0, 1) in the fixed-offset frame.
    const Case cases[] = {
        {1, {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{0, 1, 0}}},
        {2, {Vec3{0, 0, 1}, Vec3{0, 1, 0}, Vec3{-1, 0, 0}}},
        {3, {Vec3{0, -1, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}}},
    };
    for (const auto& c : cases) {
        // Ids run from 1400001 to 1400003 here and from 1400011 to 1400013 for the matrix frames,
        // clear of the 14001xx to 14003xx ids used further down.
        const int id = 1400000 + c.axis;
        const std::string angles_frame = "TEST_ANGLES_" + std::to_string(c.axis);
        define_tk_frame(angles_frame, id, "J2000");
        define("TKFRAME_" + std::to_string(id) + "_SPEC", std::vector<std::string>{"ANGLES"});
        define("TKFRAME_" + std::to_string(id) + "_ANGLES", std::vector<double>{90, 0, 0});
        // Only the first angle is nonzero, so the other two axes have no effect; for axis 1 the
        // list is (1, 2, 3), for axis 3 it is (3, 1, 3).
        define("TKFRAME_" + std::to_string(id) + "_AXES", std::vector<double>{double(c.axis), c.axis % 3 + 1.0, 3});
        define("TKFRAME_" + std::to_string(id) + "_UNITS", std::vector<std::string>{"DEGREES"});

        const std::string matrix_frame = "TEST_MATRIX_" + std::to_string(c.axis);
        define_tk_frame(matrix_frame, id + 10, "J2000");
        define("TKFRAME_" + std::to_string(id + 10) + "_SPEC", std::vector<std::string>{"MATRIX"});
        std::vector<double> rows;
        // Rows of RELATIVE -> TK laid end to end are the same nine numbers as the columns of TK ->
        // RELATIVE.
        for (const auto& row : c.j2000_to_tk) rows.insert(rows.end(), row.begin(), row.end());
        define("TKFRAME_" + std::to_string(id + 10) + "_MATRIX", rows);

        for (const auto& frame : {angles_frame, matrix_frame}) {
            // The tolerance lets through the 6e-17 that cos(90 degrees) leaves in doubles, but not
            // a one that is off by a single rounding step.
            expect_matrix(toolkit::rotation(toolkit::j2000_frame, frame_id(frame.c_str()), 0.0), c.j2000_to_tk, 1e-16, frame);
            expect_matrix(toolkit::rotation(frame_id(frame.c_str()), toolkit::j2000_frame, 0.0),
                          toolkit::transpose(c.j2000_to_tk), 1e-16, frame + " inverse");
        }
    }
    // This quaternion turns the opposite way to the ANGLES case about x, hence the transposed
    // expectation. Squaring sqrt(0.5) rounds, so elements can miss by about 2e-16 and the
    // tolerance is wider. The lookup below uses lower case, so it must ignore case.
    define_tk_frame("TEST_QUATERNION", 1400100, "J2000");
    define("TKFRAME_1400100_SPEC", std::vector<std::string>{"QUATERNION"});
    define("TKFRAME_1400100_Q", std::vector<double>{std::sqrt(0.5), std::sqrt(0.5), 0, 0});
    // (cos 45, sin 45, 0, 0) turns vectors by +90 degrees about x: that is TK -> RELATIVE.
    expect_matrix(toolkit::rotation(toolkit::j2000_frame, frame_id("test_quaternion"), 0.0),
                  toolkit::transpose(cases[0].j2000_to_tk), 1e-15, "quaternion");

    // A frame relative to another fixed-offset frame composes through it: 90 about x, then 90 about z.
    define_tk_frame("TEST_CHAINED", 1400200, "TEST_ANGLES_1");
    define("TKFRAME_1400200_SPEC", std::vector<std::string>{"MATRIX"});
    std::vector<double> rows;
    for (const auto& row : cases[2].j2000_to_tk) rows.insert(rows.end(), row.begin(), row.end());
    define("TKFRAME_1400200_MATRIX", rows);
    // The parent's matrix goes on the right because it acts first: J2000 z becomes (0, -1, 0) in
    // TEST_ANGLES_1 and then (1, 0, 0) in TEST_CHAINED. The reverse order would give (0, -1, 0).
    expect_matrix(toolkit::rotation(frame_id("TEST_ANGLES_1"), frame_id("TEST_CHAINED"), 0.0), cases[2].j2000_to_tk, 1e-16,
                  "chained, from its parent");
    expect_matrix(toolkit::rotation(toolkit::j2000_frame, frame_id("TEST_CHAINED"), 0.0),
                  toolkit::mxm(cases[2].j2000_to_tk, cases[0].j2000_to_tk), 1e-16, "chained, from J2000");
}

TEST(FixedOffsetFrames, ReportBadDefinitions) {
    define_tk_frame("TEST_BAD_UNITS", 1400300, "J2000");
    define("TKFRAME_1400300_SPEC", std::vector<std::string>{"ANGLES"});
    define("TKFRAME_1400300_ANGLES", std::vector<double>{1, 2, 3});
    define("TKFRAME_1400300_AXES", std::vector<double>{1, 2, 3});
    define("TKFRAME_1400300_UNITS", std::vector<std::string>{"FURLONGS"});
    define_tk_frame("TEST_LOOP_A", 1400301, "TEST_LOOP_B");
    define_tk_frame("TEST_LOOP_B", 1400302, "TEST_LOOP_A");
    // Both looping frames get a valid identity matrix, so the only thing left to report is that A
    // and B refer to each other.
    for (const int id : {1400301, 1400302}) {
        define("TKFRAME_" + std::to_string(id) + "_SPEC", std::vector<std::string>{"MATRIX"});
        define("TKFRAME_" + std::to_string(id) + "_MATRIX", std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
    const std::pair<const char*, const char*> cases[] = {
        {"TEST_BAD_UNITS", "SPICE(UNITSNOTREC)"},
        {"TEST_LOOP_A", "SPICE(TOOMANYHOPS)"},
        {"NO_SUCH_FRAME", "SPICE(UNKNOWNFRAME)"},
    };
    for (const auto& [name, code] : cases) {
        try {
            // The name lookup happens inside the try block, so an unknown name is caught just like
            // an error from the rotation itself.
            toolkit::rotation(toolkit::j2000_frame, frame_id(name), 0.0);
            ADD_FAILURE() << name << " gave no error";
        } catch (const toolkit::Error& error) {
            EXPECT_EQ(error.code, code) << name;
        }
    }
}

TEST(LunarFrames, ReproduceTheToolkitsRotations) {
    REQUIRE_SHARED_DATA();
    load_de421_set_once();
    const auto calls = oracle_calls("pxform");
    // A fixed count keeps a shortened or empty record from passing unnoticed.
    ASSERT_EQ(calls.size(), 51u);
    double largest = 0;
    for (const auto& call : calls) {
        double m[3][3];
        pxform_c(call.fields[1].c_str(), call.fields[2].c_str(), call.number(3), m);
        for (int k = 0; k < 9; ++k) {
            // Fields 1 to 3 hold the two frames and the epoch, and the matrix follows row by row:
            // k = 5 compares m[1][2] with field 9.
            const double difference = std::fabs(m[k / 3][k % 3] - call.number(4 + k));
            largest = std::fmax(largest, difference);
            EXPECT_LE(difference, 2e-15) << call.fields[1] << " -> " << call.fields[2] << " at " << call.fields[3];
        }
    }
    std::printf("pxform: largest element difference %.3g over %zu calls\n", largest, calls.size());
}

TEST(LunarFrames, ReportMissingFramesAndOrientationData) {
    REQUIRE_SHARED_DATA();
    struct Case {
        std::set<std::string> omit;
        const char* code;
    };
    const Case cases[] = {
        {{"moon_080317.tf"}, "SPICE(UNKNOWNFRAME)"},
        {{"moon_pa_de421_1900-2050.bpc"}, "SPICE(FRAMEDATANOTFOUND)"},
    };
    // A child starts with an empty pool, so the omitted file cannot already be loaded. The epoch
    // falls in January 2025, inside the orientation data's coverage.
    for (const auto& c : cases) {
        const auto run = run_child({TOOLKIT_PROBE, "furnsh", de421_list_file(c.omit), "pxform", "MOON_ME", "J2000",
                                    "789523269.18411577"});
        EXPECT_EQ(run.exit_status, 1) << c.code;
        EXPECT_NE(run.out.find(std::string(c.code) + " --"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("pxform_c"), std::string::npos) << run.out;
    }
    // Outside the orientation data's coverage (which ends in 2051).
    const auto late = run_child({TOOLKIT_PROBE, "furnsh", de421_list_file(), "pxform", "MOON_ME", "J2000", "1.7e9"});
    EXPECT_EQ(late.exit_status, 1);
    EXPECT_NE(late.out.find("SPICE(FRAMEDATANOTFOUND) --"), std::string::npos) << late.out;
}
