// The DE421 excerpt cut short at every record boundary and at points inside records, loaded in place of
// the whole file: a cut copy is refused with a report when loaded, or serves the whole file's positions
// exactly up to the first request that needs data past the cut, which ends in a report. Each copy runs
// in a child process, since a report ends the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "shared_data.h"

namespace {

constexpr const char* de421_spk = "de421_excerpt_2022_2025.bsp";
constexpr std::size_t record_bytes = 1024;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The Moon from the Earth and the Sun from the Moon at epochs through 2025 (TDB seconds past J2000).
std::vector<std::string> position_requests() {
    std::vector<std::string> args;
    for (const char* et : {"788961600", "796737600.5", "804600000", "812476800.25", "820324800"}) {
        args.insert(args.end(), {"spkpos", "MOON", et, "J2000", "NONE", "EARTH"});
        args.insert(args.end(), {"spkpos", "SUN", et, "J2000", "LT+S", "MOON"});
    }
    return args;
}

ChildResult probe_with(const std::string& others, const std::string& spk) {
    std::vector<std::string> argv = {TOOLKIT_PROBE, "furnsh", others, "furnsh", spk};
    const auto requests = position_requests();
    argv.insert(argv.end(), requests.begin(), requests.end());
    return run_child(argv);
}

// Whole records, then cuts inside the file record, the summary and name records, a data record and the
// last record.
std::vector<std::size_t> cut_lengths(std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n <= size; n += record_bytes) cuts.push_back(n);
    for (std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{1023},
                          3 * record_bytes + 24, 3 * record_bytes + 500, 4 * record_bytes + 1,
                          4 * record_bytes + 40, size / 2 + 4, size / 2 + 517, size - 8, size - 1})
        cuts.push_back(n);
    return cuts;
}

}  // namespace

TEST(Truncation, ACutSpkIsReportedOrGivesTheWholeFilesPositions) {
    REQUIRE_SHARED_DATA();
    const std::string whole = read_file(shared_dir() / "kernels" / de421_spk);
    ASSERT_EQ(whole.size() % record_bytes, 0u);
    const auto dir = fresh_directory("truncation");
    const std::string others = (dir / "others.tm").string();
    write_file(others, de421_kernel_list({de421_spk}));

    const ChildResult reference = probe_with(others, (shared_dir() / "kernels" / de421_spk).string());
    ASSERT_EQ(reference.exit_status, 0) << reference.out << reference.err;
    const std::vector<std::string> expected = lines_of(reference.out);
    ASSERT_EQ(expected.size(), 2 + position_requests().size() / 6);

    const std::regex short_code(R"(^SPICE\([A-Z0-9]+\) --$)");
    const std::string cut = (dir / "cut.bsp").string();
    int served_all = 0, refused_at_load = 0, refused_later = 0;
    for (const std::size_t length : cut_lengths(whole.size())) {
        SCOPED_TRACE("cut at byte " + std::to_string(length));
        write_file(cut, whole.substr(0, length));
        const ChildResult r = probe_with(others, cut);
        const std::vector<std::string> lines = lines_of(r.out);
        if (r.exit_status == 0) {
            EXPECT_EQ(lines, expected);
            ++served_all;
            continue;
        }
        ASSERT_EQ(r.exit_status, 1) << r.out << r.err;
        // What was printed before the report is the whole file's, and the report names its short code.
        std::size_t served = 0;
        while (served < lines.size() && !lines[served].empty() && lines[served][0] != ' ') ++served;
        ASSERT_LE(served, expected.size() - 1) << r.out;
        EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(served), expected.begin()))
            << r.out;
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(served), lines.end(),
                                [&](const std::string& line) { return std::regex_match(line, short_code); }))
            << r.out;
        ++(served < 2 ? refused_at_load : refused_later);
    }
    // The cuts reach the loader's checks and the segment reads; the whole length is among them.
    EXPECT_GT(served_all, 0);
    EXPECT_GT(refused_at_load, 0);
    EXPECT_GT(refused_later, 0);
    std::filesystem::remove_all(dir);
}
