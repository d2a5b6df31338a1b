/*
 * Checks the text, order, size and failure behaviour of the five result files by really writing
 * them and reading them back. The fixture moves the process into a scratch directory, because the
 * writer uses bare file names. Most tests fill the arrays with values that encode their own
 * indices, so a misplaced line shows up as a wrong number. Expected lines come from printf's own
 * conversion or from literals, independently of the formatter under test.
 */
#include "result_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shared_data.h"

namespace {

namespace fs = std::filesystem;

// The writer writes into the working directory, so each test works in a fresh one.
class ResultFiles : public testing::Test {
protected:
    // The old working directory is saved first, since TearDown has to return to it.
    void SetUp() override {
        previous_ = fs::current_path();
        dir_ = fresh_directory("lunar_result_files");
        fs::current_path(dir_);
    }
    // Steps out of the scratch directory before deleting it, so the process is not left in a
    // directory that no longer exists.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    fs::path dir_;

private:
    fs::path previous_;
};

// Splits after each line feed and keeps it in the line, so comparisons cover the trailing blank
// and the line feed too. An unterminated last line is not returned but fails the test through the
// size check.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start + 1));
    EXPECT_EQ(start, text.size()) << "text after the last line feed";
    return lines;
}

// The reference form: at least 11 characters, six decimals, a blank and a line feed, which makes
// 13 bytes unless the number itself is wider.
std::string line(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%11.6f \n", value);
    return text;
}

// Every element says where it came from: point, epoch and component.
ResultArrays labelled_arrays(int points, int epochs) {
    // Labels stay distinct for up to 100 epochs, and six decimals keep them intact. Point 1, epoch
    // 47, z gives 1000 + 470 + 2 = 1472; its incidence is 1.047 and its emission -0.147.
    ResultArrays results = make_result_arrays(points, epochs);
    for (int e = 0; e < epochs; ++e) {
        results.right_ascensions[static_cast<std::size_t>(e)] = 100.0 + e;
        results.declinations[static_cast<std::size_t>(e)] = -50.0 - e;
        for (int p = 0; p < points; ++p) {
            results.solar_incidence_angles[angle_index(results, p, e)] = p + e / 1000.0;
            results.emission_angles[angle_index(results, p, e)] = -p / 10.0 - e / 1000.0;
            for (int c = 0; c < 3; ++c)
                results.earth_centred_positions[position_index(results, p, e, c)] = 1000.0 * p + 10.0 * e + c;
        }
    }
    return results;
}

std::string expected_text(const std::vector<double>& values) {
    std::string text;
    for (double value : values) text += line(value);
    return text;
}

TEST_F(ResultFiles, ValuesAtTheEdgesOfTheFormat) {
    struct Case {
        double value;
        const char* written;  // the line without its line feed
    };
    // Covers exact ties, carries, signs and overwide numbers. 0.0078125 is 7812.5 millionths and
    // goes to the even 7812, while 0.0234375 is 23437.5 and goes up to 23438. A tiny negative
    // keeps its sign as -0.000000, and -1000.000000 takes 12 characters, so the field widens
    // instead of cutting it.
    const Case cases[] = {
        {0.0, "   0.000000 "},           {-0.0000001, "  -0.000000 "},      {0.0078125, "   0.007812 "},
        {0.0234375, "   0.023438 "},     {359.9999994, " 359.999999 "},     {359.9999996, " 360.000000 "},
        {-90.0, " -90.000000 "},         {9999.9999994, "9999.999999 "},    {9999.9999996, "10000.000000 "},
        {-999.9999996, "-1000.000000 "}, {384400.5, "384400.500000 "},      {-384400.5, "-384400.500000 "},
        {12.5, "  12.500000 "},
    };
    // With no points the three per-point files are empty, and the right ascensions carry one case
    // per epoch.
    ResultArrays results = make_result_arrays(0, static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) results.right_ascensions[i] = cases[i].value;
    ASSERT_EQ(write_result_files(results), 0);

    const auto lines = lines_of(read_file("RAs.txt"));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], std::string(cases[i].written) + "\n") << "value " << cases[i].value;
}

TEST_F(ResultFiles, LinesFollowPointEpochComponentOrder) {
    // Unequal counts make swapped point and epoch loops visible.
    const int points = 3, epochs = 2;
    ASSERT_EQ(write_result_files(labelled_arrays(points, epochs)), 0);

    const auto positions = lines_of(read_file("eqXYZ_EarthCentered.txt"));
    const auto incidence = lines_of(read_file("eqSolAngs.txt"));
    const auto emission = lines_of(read_file("eqEarthAngs.txt"));
    ASSERT_EQ(positions.size(), 3u * points * epochs);
    ASSERT_EQ(incidence.size(), std::size_t(points * epochs));
    ASSERT_EQ(emission.size(), std::size_t(points * epochs));
    for (int p = 0; p < points; ++p) {
        for (int e = 0; e < epochs; ++e) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(positions[3 * (p * epochs + e) + c], line(1000.0 * p + 10.0 * e + c));
            EXPECT_EQ(incidence[p * epochs + e], line(p + e / 1000.0));
            EXPECT_EQ(emission[p * epochs + e], line(-p / 10.0 - e / 1000.0));
        }
    }
    EXPECT_EQ(read_file("RAs.txt"), line(100.0) + line(101.0));
    EXPECT_EQ(read_file("Decs.txt"), line(-50.0) + line(-51.0));
}

TEST_F(ResultFiles, FullSizeArraysGiveTheDocumentedLineCountsSizesAndPositions) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(write_result_files(labelled_arrays(1024, 48)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const auto positions = lines_of(read_file("eqXYZ_EarthCentered.txt"));
    // 1024 points * 48 epochs * 3 components.
    ASSERT_EQ(positions.size(), 147456u);
    // Lines are numbered from 1 here: 3 * 48 lines of point 0 come first, then x, y and z of point
    // 1.
    EXPECT_EQ(positions[147 - 1], line(1000.0 * 1 + 10.0 * 0 + 2));           // z, point 1, epoch 0
    EXPECT_EQ(positions[147456 - 1], line(1000.0 * 1023 + 10.0 * 47 + 2));    // z, point 1023, epoch 47
    for (const char* name : {"eqSolAngs.txt", "eqEarthAngs.txt"}) {
        // 49152 lines of 13 bytes. The widest labels, 1023.047000 and -102.347000, just fill the
        // 11 characters, so no line grows.
        EXPECT_EQ(fs::file_size(name), 638976u) << name;
        EXPECT_EQ(lines_of(read_file(name)).size(), 49152u) << name;
    }
    EXPECT_EQ(lines_of(read_file("eqSolAngs.txt"))[49 - 1], line(1.0));  // point 1, epoch 0
    EXPECT_EQ(fs::file_size("RAs.txt"), 624u);
    EXPECT_EQ(fs::file_size("Decs.txt"), 624u);
}

TEST_F(ResultFiles, LongerExistingFilesAreTruncated) {
    // Far longer than the 156 bytes that the largest file needs for 2 points and 2 epochs, so
    // leftover text would break the comparisons.
    const std::string old_text(100000, 'x');
    for (const char* name : result_file_names) write_file(name, old_text);
    const ResultArrays results = labelled_arrays(2, 2);
    ASSERT_EQ(write_result_files(results), 0);

    EXPECT_EQ(read_file("eqXYZ_EarthCentered.txt"), expected_text(results.earth_centred_positions));
    EXPECT_EQ(read_file("RAs.txt"), expected_text(results.right_ascensions));
    EXPECT_EQ(read_file("Decs.txt"), expected_text(results.declinations));
    EXPECT_EQ(read_file("eqSolAngs.txt"), expected_text(results.solar_incidence_angles));
    EXPECT_EQ(read_file("eqEarthAngs.txt"), expected_text(results.emission_angles));
}

// A result file that cannot be written ends the run with status 2 and a report naming it; the files
// before it are complete and the files after it are left alone.
TEST_F(ResultFiles, UnwritableFileIsReportedAndEndsTheRun) {
    enum class Blocker { full_device, directory };
    struct Case {
        int file;  // index into result_file_names
        Blocker blocker;
        int points;  // large enough to fail on a write, small enough to fail only at the close
        const char* reason;
    };
    // /dev/full accepts an open but refuses writes with ENOSPC. The positions of 1024 points
    // exceed the 1 MiB stream buffer, so a write fails midway; the small files fit in it and fail
    // only when the close flushes them. A directory under the file's name already fails at the
    // open, with EISDIR.
    const Case cases[] = {
        {0, Blocker::full_device, 1024, std::strerror(ENOSPC)},
        {1, Blocker::full_device, 2, std::strerror(ENOSPC)},
        {4, Blocker::full_device, 2, std::strerror(ENOSPC)},
        {3, Blocker::directory, 2, std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        const std::string name = result_file_names[c.file];
        SCOPED_TRACE(name);
        const fs::path dir = fresh_directory("lunar_unwritable");
        fs::current_path(dir);
        if (c.blocker == Blocker::full_device)
            fs::create_symlink("/dev/full", name);
        else
            fs::create_directory(name);
        const ResultArrays results = labelled_arrays(c.points, 48);

        testing::internal::CaptureStderr();
        EXPECT_EQ(write_result_files(results), unwritable_result_file_status);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(name), std::string::npos) << report;
        EXPECT_NE(report.find(c.reason), std::string::npos) << report;

        // Same order as result_file_names, so one index picks both the file and its expected
        // values.
        const std::vector<double>* arrays[] = {&results.earth_centred_positions, &results.right_ascensions,
                                               &results.declinations, &results.solar_incidence_angles,
                                               &results.emission_angles};
        for (int i = 0; i < c.file; ++i)
            EXPECT_EQ(read_file(result_file_names[i]), expected_text(*arrays[i])) << result_file_names[i];
        for (int i = c.file + 1; i < 5; ++i) EXPECT_FALSE(fs::exists(result_file_names[i])) << result_file_names[i];
        // Goes back to the fixture's directory before removing this one, which also leaves
        // TearDown its usual starting point. Removing the tree deletes the symlink itself, not the
        // device it points to.
        fs::current_path(dir_);
        fs::remove_all(dir);
    }
}

}  // namespace
