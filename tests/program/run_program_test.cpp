// Whole runs of the program, as a user starts it: a child process in a directory of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "daf_writer.h"
#include "result_files.h"
#include "shared_data.h"

namespace {

namespace fs = std::filesystem;

constexpr int points = 1024;
constexpr int epochs = 48;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::map<std::string, std::string> result_texts(const fs::path& dir) {
    std::map<std::string, std::string> texts;
    for (const char* name : result_file_names)
        if (fs::exists(dir / name)) texts[name] = read_file(dir / name);
    return texts;
}

struct ProgramRun {
    fs::path dir;
    ChildResult result;
    std::map<std::string, std::string> files;
};

// A run in a fresh directory holding the given kernel list (none when empty) and any files laid out first.
ProgramRun run_program(const std::string& kernel_list, const std::vector<std::string>& args = {},
                const std::map<std::string, std::string>& env = {},
                const std::map<std::string, std::string>& existing_files = {}) {
    ProgramRun run;
    run.dir = fresh_directory("lunar_run");
    if (!kernel_list.empty()) write_file(run.dir / "lunar_furnsh.txt", kernel_list);
    for (const auto& [name, text] : existing_files) write_file(run.dir / name, text);
    std::vector<std::string> argv = {LUNAR_SWEEP};
    argv.insert(argv.end(), args.begin(), args.end());
    run.result = run_child(argv, run.dir, env);
    run.files = result_texts(run.dir);
    return run;
}

// One full run on the DE421 set serves every test of the suite.
class FullRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (shared_data_present()) full_ = new ProgramRun(run_program(de421_kernel_list()));
    }
    static void TearDownTestSuite() {
        if (full_) fs::remove_all(full_->dir);
        delete full_;
        full_ = nullptr;
    }
    void SetUp() override {
        REQUIRE_SHARED_DATA();
        ASSERT_EQ(full_->result.exit_status, 0) << full_->result.out << full_->result.err;
    }
    static const std::string& file(const std::string& name) { return full_->files.at(name); }
    static ProgramRun* full_;
};
ProgramRun* FullRun::full_ = nullptr;

TEST_F(FullRun, PrintsNothing) {
    EXPECT_EQ(full_->result.out, "");
    EXPECT_EQ(full_->result.err, "");
}

TEST_F(FullRun, RightAscensionsAndDeclinationsMatchTheReferenceRun) {
    EXPECT_TRUE(file("RAs.txt") == read_file(shared_dir() / "golden" / "RAs_de421.txt"));
    EXPECT_TRUE(file("Decs.txt") == read_file(shared_dir() / "golden" / "Decs_de421.txt"));
}

TEST_F(FullRun, LineCountsAndSizes) {
    ASSERT_EQ(full_->files.size(), 5u);
    const auto positions = lines_of(file("eqXYZ_EarthCentered.txt"));
    EXPECT_EQ(positions.size(), 3u * points * epochs);
    for (const auto& line : positions) {
        EXPECT_GE(line.size(), 12u);
        EXPECT_LE(line.size(), 15u);
    }
    EXPECT_EQ(file("RAs.txt").size(), 624u);
    EXPECT_EQ(file("Decs.txt").size(), 624u);
    EXPECT_EQ(file("eqSolAngs.txt").size(), 638976u);
    EXPECT_EQ(file("eqEarthAngs.txt").size(), 638976u);
    EXPECT_EQ(lines_of(file("eqSolAngs.txt")).size(), std::size_t(points * epochs));
    EXPECT_EQ(lines_of(file("eqEarthAngs.txt")).size(), std::size_t(points * epochs));
}

// A line as a whole number of millionths, so that neighbouring values differ by 1.
long long millionths(const std::string& line) {
    const auto dot = line.find('.');
    const long long whole = std::llabs(std::stoll(line.substr(0, dot)));
    const long long fraction = std::stoll(line.substr(dot + 1, 6));
    const bool negative = line.find('-') != std::string::npos;
    return (negative ? -1 : 1) * (whole * 1000000 + fraction);
}

// Every line written for the points whose heights the reference run shares with this program.
TEST_F(FullRun, ReferencePointsMatchTheReferenceRun) {
    const auto positions = lines_of(file("eqXYZ_EarthCentered.txt"));
    const auto incidence = lines_of(file("eqSolAngs.txt"));
    const auto emission = lines_of(file("eqEarthAngs.txt"));

    std::ifstream in(shared_dir() / "golden" / "known_points_de421.txt");
    long compared = 0, differing = 0, one_unit = 0;
    for (std::string record; std::getline(in, record);) {
        if (record.empty() || record[0] == '#') continue;
        std::istringstream fields(record);
        int point = 0, epoch = 0;
        fields >> point >> epoch;
        std::vector<std::string> expected;
        for (std::string field; std::getline(fields, field, '|');) expected.push_back(field);
        ASSERT_EQ(expected.size(), 6u) << record;  // the label, then five lines
        const std::size_t at = static_cast<std::size_t>(point * epochs + epoch);
        const std::string actual[5] = {positions[3 * at], positions[3 * at + 1], positions[3 * at + 2],
                                       incidence[at], emission[at]};
        for (int i = 0; i < 5; ++i) {
            ++compared;
            if (actual[i] == expected[i + 1]) continue;
            ++differing;
            const long long gap = std::llabs(millionths(actual[i]) - millionths(expected[i + 1]));
            if (gap <= 1)
                ++one_unit;  // a sign of zero counts here too
            else
                ADD_FAILURE() << "point " << point << " epoch " << epoch << " line " << i << ": '" << actual[i]
                              << "' against '" << expected[i + 1] << "'";
        }
    }
    std::printf("compared %ld lines: %ld differ, %ld of them by one unit in the sixth decimal\n", compared,
                differing, one_unit);
    EXPECT_EQ(compared, 331L * epochs * 5);
    EXPECT_LE(one_unit * 2000, compared) << "more than 0.05% of the lines are one unit off";
}

TEST_F(FullRun, CommandLineArgumentsChangeNothing) {
    const ProgramRun run = run_program(de421_kernel_list(), {"--help", "-o", "elsewhere", "12/28/2025"});
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(run.result.out + run.result.err, "");
    EXPECT_TRUE(run.files == full_->files);
    fs::remove_all(run.dir);
}

TEST_F(FullRun, CommaDecimalLocaleChangesNothing) {
    // Whether or not the machine has this locale, the program must not pick it up.
    const ProgramRun run = run_program(de421_kernel_list(), {}, {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"},
                                                           {"LC_NUMERIC", "de_DE.UTF-8"}});
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(run.result.out + run.result.err, "");
    EXPECT_TRUE(run.files == full_->files);
    fs::remove_all(run.dir);
}

TEST_F(FullRun, WithoutTheMoonAssociationKernelTheRunStillSucceeds) {
    const ProgramRun run = run_program(de421_kernel_list({"moon_assoc_me.tf"}));
    EXPECT_EQ(run.result.exit_status, 0) << run.result.out;
    EXPECT_EQ(run.result.out + run.result.err, "");
    EXPECT_TRUE(run.files == full_->files);
    fs::remove_all(run.dir);
}

// A result file that cannot be written: reported with its name and the reason, status 2, the files
// before it complete, the files after it not created.
TEST_F(FullRun, UnwritableResultFileEndsTheRunWithStatus2) {
    struct Case {
        const char* name;
        bool directory;  // else a link to a device that is always full
        const char* reason;
    };
    const Case cases[] = {
        {"eqXYZ_EarthCentered.txt", false, "No space left on device"},
        {"Decs.txt", false, "No space left on device"},
        {"eqEarthAngs.txt", true, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_directory("lunar_unwritable_run");
        write_file(dir / "lunar_furnsh.txt", de421_kernel_list());
        if (c.directory)
            fs::create_directory(dir / c.name);
        else
            fs::create_symlink("/dev/full", dir / c.name);
        const auto result = run_child({LUNAR_SWEEP}, dir);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.name), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        bool before = true;
        for (const char* name : result_file_names) {
            if (std::string(name) == c.name) {
                before = false;
                continue;
            }
            if (before)
                EXPECT_TRUE(read_file(dir / name) == file(name)) << name << " is not complete";
            else
                EXPECT_FALSE(fs::exists(dir / name)) << name;
        }
        fs::remove_all(dir);
    }
}

// Runs the toolkit stops: status 1, its report on standard output, and no result file touched.
struct StoppedCase {
    const char* omitted;  // kernel left out of the list; empty: no kernel list at all
    const char* code;
};

void expect_stopped_cleanly(const StoppedCase& c, const std::string& kernel_list) {
    SCOPED_TRACE(*c.omitted ? c.omitted : "no kernel list");
    // Two result files of an earlier run are there; the other three are not.
    const std::map<std::string, std::string> earlier = {{"RAs.txt", " 123.000000 \n"},
                                                        {"eqEarthAngs.txt", "earlier run\n"}};
    const ProgramRun run = run_program(kernel_list, {}, {}, earlier);
    EXPECT_EQ(run.result.exit_status, 1);
    EXPECT_NE(run.result.out.find(c.code), std::string::npos) << run.result.out;
    EXPECT_TRUE(run.files == earlier) << "result files created or changed";
    fs::remove_all(run.dir);
}

TEST(StoppedRun, WithoutKernelList) { expect_stopped_cleanly({"", "SPICE(NOSUCHFILE)"}, ""); }

TEST(StoppedRun, KernelListMissingOneKernel) {
    REQUIRE_SHARED_DATA();
    const StoppedCase cases[] = {
        {"naif0012.tls", "SPICE(NOLEAPSECONDS)"},
        {"pck00010.tpc", "SPICE(KERNELVARNOTFOUND)"},
        {"moon_080317.tf", "SPICE(UNKNOWNFRAME)"},
        {"moon_pa_de421_1900-2050.bpc", "SPICE(FRAMEDATANOTFOUND)"},
        {"de421_excerpt_2022_2025.bsp", "SPICE(NOLOADEDFILES)"},
    };
    for (const auto& c : cases) expect_stopped_cleanly(c, de421_kernel_list({c.omitted}));
}

// A stop half way through the sweep, after months of epochs have been computed, writes nothing either:
// a later SPK whose Moon segment from June on is of a type the toolkit does not read, so the search
// first chooses it at the first June epoch.
TEST(StoppedRun, MidwayThroughTheSweep) {
    REQUIRE_SHARED_DATA();
    const fs::path dir = fresh_directory("lunar_midway_run");
    const double june_2025 = 802008000.0, january_2026 = 820497600.0;  // TDB seconds past J2000
    SpkSegmentImage moon{301, 3, 1, 13, june_2025, january_2026, june_2025, january_2026 - june_2025,
                         {{0.5 * (june_2025 + january_2026), 0.5 * (january_2026 - june_2025), 0, 0, 0, 0, 0, 0}}, {}};
    const auto image = spk_image({moon});
    write_file(dir / "late_moon.bsp", std::string(image.begin(), image.end()));
    std::string list = de421_kernel_list();
    list.insert(list.rfind(")\n\\begintext"), "  '" + (dir / "late_moon.bsp").string() + "'\n");
    write_file(dir / "lunar_furnsh.txt", list);
    const std::map<std::string, std::string> earlier = {{"eqXYZ_EarthCentered.txt", "earlier run\n"},
                                                        {"Decs.txt", " -1.000000 \n"}};
    for (const auto& [name, text] : earlier) write_file(dir / name, text);

    const auto result = run_child({LUNAR_SWEEP}, dir);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("SPICE(SPKTYPENOTSUPP)"), std::string::npos) << result.out;
    EXPECT_TRUE(result_texts(dir) == earlier) << "result files created or changed";
    fs::remove_all(dir);
}

}  // namespace
