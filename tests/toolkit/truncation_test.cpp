// The DE421 excerpt cut short at every record boundary and at points inside records, loaded in place of
// the whole file: a cut copy is refused with a report when loaded, or serves the whole file's numbers
// exactly, and a request that needs data past the cut ends in a report.
//
// Every cut is loaded in this process with a kernel list of its own, so that the several hundred cuts
// take little time; a few run end to end through the interface in a child process, where a report ends
// the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "binary_kernels.h"
#include "child_process.h"
#include "loader.h"
#include "shared_data.h"
#include "spk.h"

namespace {

constexpr const char* de421_spk = "de421_excerpt_2022_2025.bsp";
constexpr std::size_t record_bytes = 1024;

// Epochs through 2025, TDB seconds past J2000.
constexpr double epochs_2025[] = {788961600, 796737600.5, 804600000, 812476800.25, 820324800};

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

// Moon from Earth and Sun from Moon at each epoch, as states and as positions alone.
std::vector<toolkit::Vec3> ephemeris_values() {
    std::vector<toolkit::Vec3> values;
    for (double et : epochs_2025) {
        for (auto [target, observer] : {std::pair{301, 399}, std::pair{10, 301}}) {
            const toolkit::State state = toolkit::geometric_state(target, et, observer);
            values.insert(values.end(), {state.position, state.velocity,
                                         toolkit::geometric_position(target, et, observer)});
        }
    }
    return values;
}

class Truncation : public BinaryKernelTest {};

// Through the interface: the probe loads the rest of the DE421 set, then the cut file, and asks for
// positions; it prints one line a furnsh and a request, and a report when it stops.
std::vector<std::string> probe_args(const std::string& others, const std::string& spk) {
    std::vector<std::string> argv = {TOOLKIT_PROBE, "furnsh", others, "furnsh", spk};
    for (double et : epochs_2025) {
        const std::string t = std::to_string(et);
        argv.insert(argv.end(), {"spkpos", "MOON", t, "J2000", "NONE", "EARTH"});
        argv.insert(argv.end(), {"spkpos", "SUN", t, "J2000", "LT+S", "MOON"});
    }
    return argv;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(Truncation, EveryCutIsRefusedOrGivesTheWholeFilesNumbers) {
    REQUIRE_SHARED_DATA();
    const std::string whole = read_file(shared_dir() / "kernels" / de421_spk);
    ASSERT_EQ(whole.size() % record_bytes, 0u);
    toolkit::load_kernel((shared_dir() / "kernels" / de421_spk).string());
    const std::vector<toolkit::Vec3> expected = ephemeris_values();

    const auto dir = fresh_directory("truncation");
    int served = 0, refused_at_load = 0, refused_later = 0;
    for (const std::size_t length : cut_lengths(whole.size())) {
        SCOPED_TRACE("cut at byte " + std::to_string(length));
        // A file of its own for each cut: the previous one may still be mapped.
        const std::string cut = (dir / ("cut_" + std::to_string(length) + ".bsp")).string();
        write_file(cut, whole.substr(0, length));
        toolkit::kernel_state().loaded.clear();
        ++toolkit::kernel_state().binary_loads;
        if (const auto error = error_of([&] { toolkit::load_kernel(cut); })) {
            EXPECT_EQ(error->code.rfind("SPICE(", 0), 0u) << error->code;
            ++refused_at_load;
            continue;
        }
        std::vector<toolkit::Vec3> values;
        const auto error = error_of([&] { values = ephemeris_values(); });
        if (error) {
            // A cut within the ID word that leaves only text is taken as a text kernel without data.
            const bool binary = toolkit::kernel_state().loaded.at(0).kind == toolkit::KernelKind::spk;
            EXPECT_EQ(error->code, binary ? "SPICE(DAFBEGGTEND)" : "SPICE(NOLOADEDFILES)") << error->message;
            ++refused_later;
        } else {
            EXPECT_EQ(values, expected);
            ++served;
        }
    }
    // The cuts reach the loader's checks and the segment reads; the whole length is among them.
    EXPECT_GT(served, 0);
    EXPECT_GT(refused_at_load, 0);
    EXPECT_GT(refused_later, 0);
    std::filesystem::remove_all(dir);
}

TEST(TruncationEndToEnd, ACutFileEndsInAReportOrTheWholeFilesPositions) {
    REQUIRE_SHARED_DATA();
    const std::string whole = read_file(shared_dir() / "kernels" / de421_spk);
    const auto dir = fresh_directory("truncation_probe");
    const std::string others = (dir / "others.tm").string();
    write_file(others, de421_kernel_list({de421_spk}));
    const ChildResult reference = run_child(probe_args(others, (shared_dir() / "kernels" / de421_spk).string()));
    ASSERT_EQ(reference.exit_status, 0) << reference.out << reference.err;
    const std::vector<std::string> expected = lines_of(reference.out);

    const std::regex short_code(R"(^SPICE\([A-Z0-9]+\) --$)");
    const std::size_t half = whole.size() / 2 / record_bytes * record_bytes;
    for (const std::size_t length : {std::size_t{0}, std::size_t{5}, record_bytes, 4 * record_bytes + 40, half,
                                     whole.size() - 8, whole.size()}) {
        SCOPED_TRACE("cut at byte " + std::to_string(length));
        const std::string cut = (dir / ("cut_" + std::to_string(length) + ".bsp")).string();
        write_file(cut, whole.substr(0, length));
        const ChildResult r = run_child(probe_args(others, cut));
        const std::vector<std::string> lines = lines_of(r.out);
        if (r.exit_status == 0) {
            EXPECT_EQ(lines, expected);
            continue;
        }
        ASSERT_EQ(r.exit_status, 1) << r.out << r.err;
        // What was printed before the report is the whole file's, and the report names its short code.
        std::size_t printed = 0;
        while (printed < lines.size() && !lines[printed].empty() && lines[printed][0] != ' ') ++printed;
        ASSERT_LT(printed, expected.size()) << r.out;
        EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(printed), expected.begin()))
            << r.out;
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(printed), lines.end(),
                                [&](const std::string& line) { return std::regex_match(line, short_code); }))
            << r.out;
    }
    std::filesystem::remove_all(dir);
}
