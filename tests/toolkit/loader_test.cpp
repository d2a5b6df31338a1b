// furnsh end to end. Loads into the process-wide kernel state use variable names no other test uses
// and only the real DE421 files, so other tests in the same process see nothing new; everything that
// must fail or would change what other tests see runs in a child process.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "child_process.h"
#include "errors.h"
#include "kernel_state.h"
#include "loader.h"
#include "raised.h"
#include "report.h"
#include "shared_data.h"

using toolkit::KernelKind;
using toolkit::kernel_state;

namespace {


// Runs the probe with these arguments in a child, since a failing furnsh ends its process.
// Relative names in the arguments and inside kernel lists depend on the cwd given here.
ChildResult probe(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) {
    std::vector<std::string> argv = {TOOLKIT_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_child(argv, cwd);
}

// Builds the text with the library's own formatter, so the tests fix the code, message and trace,
// with the outermost call first, but not the report's layout.
std::string expected_report(const std::string& code, const std::string& message, std::vector<std::string> trace) {
    return toolkit::format_report(toolkit::Error{code, message, std::move(trace)});
}

// A null result becomes an empty vector, so an absent variable shows up as a failed comparison
// instead of a null dereference.
std::vector<double> pool_numbers(const std::string& name) {
    const auto* v = kernel_state().pool.numbers(name);
    return v ? *v : std::vector<double>{};
}

}  // namespace

TEST(Loader, MetaKernelLoadsItsListInOrderThenForgetsTheList) {
    const auto dir = fresh_directory("loader_meta");
    // The two files give different results in the other order: loading two.tk first would end with
    // A = 1 and B = ( 1 2 ).
    write_file(dir / "one.tk", "\\begindata\nLOADER_TEST_A = 1\nLOADER_TEST_B = ( 1 2 )\n");
    write_file(dir / "two.tk", "\\begindata\nLOADER_TEST_A = 2\nLOADER_TEST_B += 3\n");
    write_file(dir / "list.tm", "KPL/PCK\n\\begindata\nLOADER_TEST_EXTRA = 42\nPATH_SYMBOLS = 'D'\nPATH_VALUES = '" +
                                    dir.string() + "'\nKERNELS_TO_LOAD = ( '$D/one.tk' '$D/two.tk' )\n");
    // Other tests in this process may have loaded kernels already, so counts are compared with
    // their values before the load.
    const std::size_t before = kernel_state().loaded.size();
    const auto binary_loads = kernel_state().binary_loads;
    toolkit::load_kernel((dir / "list.tm").string());

    EXPECT_EQ(pool_numbers("LOADER_TEST_A"), std::vector<double>{2});
    EXPECT_EQ(pool_numbers("LOADER_TEST_B"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(pool_numbers("LOADER_TEST_EXTRA"), std::vector<double>{42});
    // Only the three variables that steer the load are removed; LOADER_TEST_EXTRA, set in the same
    // list, stays.
    for (const char* gone : {"KERNELS_TO_LOAD", "PATH_SYMBOLS", "PATH_VALUES"})
        EXPECT_EQ(kernel_state().pool.find(gone), nullptr) << gone;
    const auto& loaded = kernel_state().loaded;
    // The list itself takes an entry, placed ahead of the two files it names.
    ASSERT_EQ(loaded.size(), before + 3);
    EXPECT_EQ(loaded[before].kind, KernelKind::meta);
    EXPECT_EQ(loaded[before + 1].path, (dir / "one.tk").string());
    EXPECT_EQ(loaded[before + 2].kind, KernelKind::text);
    EXPECT_EQ(kernel_state().binary_loads, binary_loads);
}

TEST(Loader, FilesListedBeforeAMissingOneStayLoaded) {
    const auto dir = fresh_directory("loader_missing");
    write_file(dir / "one.tk", "\\begindata\nLOADER_TEST_FIRST = 1\n");
    // This file exists, so its variable can be absent below only because loading stopped at the
    // name before it.
    write_file(dir / "three.tk", "\\begindata\nLOADER_TEST_THIRD = 3\n");
    const std::string list = (dir / "list.tm").string();
    // One name a line: three temporary paths on one line would pass column 132.
    write_file(list, "\\begindata\nKERNELS_TO_LOAD = ( '" + (dir / "one.tk").string() + "'\n'" +
                         (dir / "nothing").string() + "'\n'" + (dir / "three.tk").string() + "' )\n");
    try {
        toolkit::load_kernel(list);
        FAIL() << "no error";
    } catch (const toolkit::Error& e) {
        EXPECT_EQ(e.code, "SPICE(NOSUCHFILE)");
        EXPECT_EQ(e.message, "The second file '" + (dir / "nothing").string() +
                                 "' named by KERNELS_TO_LOAD in the kernel list " + list + " could not be located.");
        // The trace has no furnsh_c because the test calls load_kernel directly.
        EXPECT_EQ(e.trace, (std::vector<std::string>{"load_kernel"}));
    }
    EXPECT_EQ(pool_numbers("LOADER_TEST_FIRST"), std::vector<double>{1});
    EXPECT_EQ(kernel_state().pool.find("LOADER_TEST_THIRD"), nullptr);
    kernel_state().pool.erase("KERNELS_TO_LOAD");  // left by the failed load; the process would have ended
}

TEST(Loader, FilesThatAreNoKernelsAreRefusedBeforeAnythingLoads) {
    const auto dir = fresh_directory("loader_kinds");
    // One 1024-byte DAF file record, with the file type at byte 0 and the number format at byte
    // 88. Only the format is unacceptable here.
    std::string big_endian(1024, '\0');
    std::memcpy(big_endian.data(), "DAF/SPK ", 8);
    std::memcpy(big_endian.data() + 88, "BIG-IEEE", 8);
    // Starts like a text kernel but goes on with scattered byte values, a zero byte first, so the
    // opening word alone must not decide the kind.
    std::string garbage = "KPL/SPK but binary ";
    for (int i = 0; i < 64; ++i) garbage += static_cast<char>(i * 37 % 256);
    // Zero bytes are added through std::string because a plain literal would end at the first one;
    // the 18 in the fifth case keeps the zero after "X = 1" and the newline behind it. The last
    // case has a valid type word but nothing after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string("DAF/CK  ") + std::string(2000, '\0'), "SPICE(UNKNOWNKERNELTYPE)"},
        {std::string("NAIF/DAF") + std::string(2000, '\0'), "SPICE(UNKNOWNKERNELTYPE)"},
        {std::string("DAS/DSK ") + std::string(2000, '\0'), "SPICE(INVALIDFILETYPE)"},
        {garbage, "SPICE(INVALIDFILETYPE)"},
        {std::string("\\begindata\nX = 1\0\n", 18), "SPICE(INVALIDFILETYPE)"},
        {big_endian, "SPICE(UNSUPPORTEDBFF)"},
        {"DAF/PCK ", "SPICE(DAFREADFAIL)"},
    };
    const std::size_t before = kernel_state().loaded.size();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto path = dir / ("file" + std::to_string(k));
        write_file(path, cases[k].first);
        EXPECT_EQ(error_code([&] { toolkit::load_kernel(path.string()); }), cases[k].second) << k;
    }
    // A refused file must not leave an entry behind.
    EXPECT_EQ(kernel_state().loaded.size(), before);
}

TEST(Loader, TheDe421SetLoadsIntoPoolAndBinaryList) {
    REQUIRE_SHARED_DATA();
    const auto dir = fresh_directory("loader_de421");
    write_file(dir / "de421.tm", de421_kernel_list());
    const std::size_t before = kernel_state().loaded.size();
    const auto binary_loads = kernel_state().binary_loads;
    toolkit::load_kernel((dir / "de421.tm").string());

    const auto& pool = kernel_state().pool;
    EXPECT_EQ(pool_numbers("BODY301_RADII"), (std::vector<double>{1737.4, 1737.4, 1737.4}));
    const std::vector<double> delta_at = pool_numbers("DELTET/DELTA_AT");
    ASSERT_GE(delta_at.size(), 2u);
    // DELTA_AT holds pairs of a leap second count and the epoch it starts at. The last pair is 37
    // s from 2017-01-01, which is 6209.5 days or 536500800 s after J2000.
    EXPECT_EQ(delta_at[delta_at.size() - 2], 37);
    EXPECT_EQ(delta_at.back(), 536500800);
    EXPECT_EQ(pool_numbers("FRAME_MOON_ME"), std::vector<double>{31001});
    EXPECT_EQ(pool_numbers("FRAME_MOON_PA_DE421"), std::vector<double>{31006});
    // Class 2 takes its orientation from a binary PCK; the segments checked below carry the same
    // id, 31006.
    EXPECT_EQ(pool_numbers("FRAME_31006_CLASS"), std::vector<double>{2});
    EXPECT_EQ(pool_numbers("TKFRAME_31007_ANGLES"), (std::vector<double>{67.92, 78.56, 0.30}));
    ASSERT_NE(pool.texts("FRAME_31001_NAME"), nullptr);
    EXPECT_EQ(*pool.texts("FRAME_31001_NAME"), std::vector<std::string>{"MOON_ME"});
    EXPECT_EQ(pool.find("KERNELS_TO_LOAD"), nullptr);

    const auto& loaded = kernel_state().loaded;
    // One entry for the list and six for its files, with the two binary kernels last.
    ASSERT_EQ(loaded.size(), before + 7);
    EXPECT_EQ(kernel_state().binary_loads, binary_loads + 2);
    const auto& bpc = loaded[before + 5];
    const auto& bsp = loaded[before + 6];
    ASSERT_EQ(bpc.kind, KernelKind::pck);
    ASSERT_EQ(bsp.kind, KernelKind::spk);
    EXPECT_EQ(bsp.path, (std::filesystem::canonical(shared_dir() / "kernels") / "de421_excerpt_2022_2025.bsp").string());

    const auto& orientation = bpc.daf->summaries();
    ASSERT_FALSE(orientation.empty());
    // The integers of a PCK summary start with the frame's class id, the reference frame (1 is
    // J2000) and the data type (2 is Chebyshev).
    EXPECT_EQ(orientation[0].ints[0], 31006);
    EXPECT_EQ(orientation[0].ints[1], 1);
    EXPECT_EQ(orientation[0].ints[2], 2);
    // These bounds are midnight on 1900-01-01 and on 2051-01-01, in seconds from noon on
    // 2000-01-01.
    EXPECT_EQ(orientation.front().doubles[0], -3155716800.0);
    EXPECT_EQ(orientation.back().doubles[1], 1609416000.0);

    std::set<std::pair<int, int>> pairs;
    for (const auto& s : bsp.daf->summaries()) {
        // In an SPK summary the first four integers are target, centre, frame and data type; the
        // last two are the first and last addresses of the data.
        pairs.insert({s.ints[0], s.ints[1]});
        EXPECT_EQ(s.ints[2], 1);
        EXPECT_EQ(s.ints[3], 2);
        if (s.ints[0] == 301) {
            EXPECT_EQ(s.doubles[0], 694267200.0);  // 2022-01-01 00:00 TDB
            EXPECT_EQ(s.doubles[1], 820756800.0);  // 2026-01-04 00:00 TDB
            // The addresses span 15010 doubles. That fits the 1464 days above: 366 four-day
            // records of 41 doubles make 15006, and four more doubles close the segment.
            EXPECT_EQ(s.ints[4], 25589);
            EXPECT_EQ(s.ints[5], 40598);
        }
    }
    EXPECT_EQ(bsp.daf->summaries().size(), 15u);
    // Segments link up through their centres: the Moon (301) and Earth (399) are given relative to
    // the Earth-Moon barycentre (3), which, like the Sun (10), is relative to the solar system
    // barycentre (0).
    for (const std::pair<int, int> p : {std::pair{301, 3}, {399, 3}, {3, 0}, {10, 0}, {199, 1}, {299, 2}, {499, 4}})
        EXPECT_TRUE(pairs.count(p)) << p.first << " rel " << p.second;
}

// Loading the same path twice is not merged: both entries stay, the newest at the back.
TEST(Loader, LoadingABinaryAgainAddsAnotherNewestEntry) {
    REQUIRE_SHARED_DATA();
    const std::string bpc = (shared_dir() / "kernels/moon_pa_de421_1900-2050.bpc").string();
    const auto version = kernel_state().version();
    toolkit::load_kernel(bpc);
    toolkit::load_kernel(bpc);
    const auto& loaded = kernel_state().loaded;
    // Guards the size() - 2 index below, which would wrap around on a shorter list.
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(loaded.back().path, bpc);
    EXPECT_EQ(loaded[loaded.size() - 2].path, bpc);
    EXPECT_NE(loaded.back().daf, nullptr);
    // Each load must raise the version, even for a file already loaded, so that a change of
    // kernels can be noticed.
    EXPECT_EQ(kernel_state().version(), version + 2);
}

TEST(LoaderReport, MissingKernelListEndsTheProcessWithTheReport) {
    const auto dir = fresh_directory("loader_report");
    // The child runs in the fresh directory, where no such file was written.
    const ChildResult r = probe({"furnsh", "lunar_furnsh.txt"}, dir);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, expected_report("SPICE(NOSUCHFILE)",
                                     "The attempt to load \"lunar_furnsh.txt\" failed: the file could not be located.",
                                     {"furnsh_c", "load_kernel"}));
}

TEST(LoaderReport, LineThatIsNoAssignment) {
    const auto dir = fresh_directory("loader_report");
    write_file(dir / "bad.tpc", "KPL/PCK\n\\begindata\nBODY301_RADII = ( 1 2 3 )\nFOO BAR 3\n\\begintext\n");
    write_file(dir / "list.tm", "\\begindata\nKERNELS_TO_LOAD = 'bad.tpc'\n");
    const ChildResult r = probe({"furnsh", "list.tm"}, dir);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, expected_report("SPICE(BADVARASSIGN)",
                                     "Line 4 of the text kernel bad.tpc: 'FOO BAR 3' is not an assignment of the "
                                     "form NAME = values or NAME += values.",
                                     {"furnsh_c", "load_kernel", "read_text_kernel"}));
}

TEST(LoaderReport, MetaKernelFailures) {
    const auto dir = fresh_directory("loader_report");
    std::filesystem::create_directories(dir / "sub");
    write_file(dir / "where.tk", "\\begindata\nLOADER_TEST_WHERE = 1\n");
    write_file(dir / "sub/rel.tm", "\\begindata\nKERNELS_TO_LOAD = ( 'where.tk' )\n");
    // Both names resolve from this directory, so the refusal can only come from sub/rel.tm being a
    // kernel list itself.
    write_file(dir / "nested.tm", "\\begindata\nKERNELS_TO_LOAD = ( 'where.tk' 'sub/rel.tm' )\n");
    // $A has a value and is the only symbol used, yet the unequal counts must still be refused.
    write_file(dir / "mismatch.tm", "\\begindata\nPATH_SYMBOLS = ( 'A' 'B' )\nPATH_VALUES = ( 'x' )\n"
                                    "KERNELS_TO_LOAD = ( '$A/where.tk' )\n");
    write_file(dir / "fourth.tm", "\\begindata\nPATH_SYMBOLS = 'S'\nPATH_VALUES = 'sub'\n"
                                  "KERNELS_TO_LOAD = ( 'where.tk' 'where.tk' 'sub/+'\n 'rel.tm' '$S/none.tk' )\n");

    // Listed names resolve against the working directory, not the list's folder.
    EXPECT_EQ(probe({"furnsh", "sub/rel.tm"}, dir).out, "furnsh ok\n");
    // Run from inside sub, the list is found but where.tk, one level up, is not.
    const ChildResult elsewhere = probe({"furnsh", "rel.tm"}, dir / "sub");
    EXPECT_EQ(elsewhere.exit_status, 1);
    EXPECT_NE(elsewhere.out.find("SPICE(NOSUCHFILE) --"), std::string::npos) << elsewhere.out;
    EXPECT_NE(elsewhere.out.find("The first file 'where.tk'"), std::string::npos) << elsewhere.out;

    const ChildResult nested = probe({"furnsh", "nested.tm"}, dir);
    EXPECT_EQ(nested.exit_status, 1);
    EXPECT_NE(nested.out.find("SPICE(RECURSIVELOADING) --"), std::string::npos) << nested.out;

    const ChildResult mismatch = probe({"furnsh", "mismatch.tm"}, dir);
    EXPECT_EQ(mismatch.exit_status, 1);
    EXPECT_NE(mismatch.out.find("SPICE(PATHMISMATCH) --"), std::string::npos) << mismatch.out;

    // 'sub/+' 'rel.tm' is one (nested, refused) entry: the missing name would be the fourth.
    const ChildResult fourth = probe({"furnsh", "fourth.tm"}, dir);
    EXPECT_EQ(fourth.exit_status, 1);
    EXPECT_NE(fourth.out.find("SPICE(RECURSIVELOADING) --"), std::string::npos) << fourth.out;
    // The trailing + joins 'wh+' and 'ere.tk' into where.tk, so five strings make four entries.
    // The message must count entries, not strings, and show $S already replaced by sub.
    write_file(dir / "fourth.tm", "\\begindata\nPATH_SYMBOLS = 'S'\nPATH_VALUES = 'sub'\n"
                                  "KERNELS_TO_LOAD = ( 'where.tk' 'where.tk' 'wh+'\n 'ere.tk' '$S/none.tk' )\n");
    const ChildResult missing = probe({"furnsh", "fourth.tm"}, dir);
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.out,
              expected_report("SPICE(NOSUCHFILE)",
                              "The fourth file 'sub/none.tk' named by KERNELS_TO_LOAD in the kernel list fourth.tm "
                              "could not be located.",
                              {"furnsh_c", "load_kernel"}));
}

TEST(LoaderReport, EveryKernelFileOfTheSharedSetLoads) {
    REQUIRE_SHARED_DATA();
    std::vector<std::string> args;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shared_dir() / "kernels")) {
        const auto ext = entry.path().extension();
        // Skips the documentation and the checksum list, which are not kernels. Directory order is
        // unspecified, so the kernels must load in whatever order they come.
        if (ext == ".md" || entry.path().filename() == "SHA256SUMS") continue;
        args.push_back("furnsh");
        args.push_back(entry.path().string());
        ++files;
    }
    // Keeps an empty or incomplete directory from passing.
    EXPECT_GE(files, 7u);
    const ChildResult r = probe(args);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    std::string expected;
    for (std::size_t k = 0; k < files; ++k) expected += "furnsh ok\n";
    // Comparing the whole output also catches any extra line printed by a load that succeeded.
    EXPECT_EQ(r.out, expected);
}
