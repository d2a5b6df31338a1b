/*
 * Checks DafFile on images built in memory, then on files. DafWriter lays out a small file; the
 * tests read it back, or first damage chosen bytes and expect a specific error code. The damage
 * depends on the writer's layout: in the two-segment file, record 1 is the file record, record 2
 * the summaries, record 3 the names and record 4 the data. The last test reads two of the shared
 * kernels and is skipped without them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "daf.h"
#include "errors.h"
#include "raised.h"
#include "shared_data.h"

using toolkit::DafFile;

namespace {

constexpr std::size_t record = 1024;
constexpr unsigned char ftp[28] = {0x46, 0x54, 0x50, 0x53, 0x54, 0x52, 0x3A, 0x0D, 0x3A, 0x0A, 0x3A, 0x0D, 0x0A, 0x3A,
                                   0x0D, 0x00, 0x3A, 0x81, 0x3A, 0x10, 0xCE, 0x3A, 0x45, 0x4E, 0x44, 0x46, 0x54, 0x50};

// ints holds all ni integers, the begin and end addresses included. The writer copies them as they
// are and doesn't compare them with the data.
struct FixtureSummary {
    std::vector<double> doubles;
    std::vector<std::int32_t> ints;
    std::string name;
};

// A little-endian DAF: file record, then one summary record + name record per group of summaries,
// then `data` from the record after the last name record.
struct DafWriter {
    std::string id = "DAF/SPK ";
    int nd = 2, ni = 6;
    std::vector<std::vector<FixtureSummary>> summary_records;
    std::vector<double> data;

    static void put_int(std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
    static void put_double(std::vector<unsigned char>& b, std::size_t at, double v) { std::memcpy(&b[at], &v, 8); }
    static void put_text(std::vector<unsigned char>& b, std::size_t at, const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) b[at + i] = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
    }

    // Counted in words: two integers share one, rounded up, so ni = 6 and ni = 5 both give 2 + 3 =
    // 5.
    int summary_size() const { return nd + (ni + 1) / 2; }
    // First data address, counting from 1: one group gives (1 + 2) * 128 + 1 = 385, two give 641.
    std::size_t data_word() const { return (1 + 2 * summary_records.size()) * 128 + 1; }

    std::vector<unsigned char> bytes() const {
        const std::size_t records = 1 + 2 * summary_records.size() + (data.size() + 127) / 128;
        std::vector<unsigned char> b(records * record, 0);
        put_text(b, 0, id, 8);
        put_int(b, 8, nd);
        put_int(b, 12, ni);
        put_text(b, 16, "fixture", 60);
        // First and last summary records. Groups sit at records 2, 4, 6 and so on, so the last one
        // is twice the number of groups.
        put_int(b, 76, 2);
        put_int(b, 80, static_cast<std::int32_t>(2 * summary_records.size()));
        put_int(b, 84, static_cast<std::int32_t>(data_word() + data.size()));
        put_text(b, 88, "LTL-IEEE", 8);
        std::memcpy(&b[699], ftp, sizeof ftp);
        for (std::size_t s = 0; s < summary_records.size(); ++s) {
            const std::size_t at = (1 + 2 * s) * record;
            const bool last = s + 1 == summary_records.size();
            // Link to the next summary record, 0 at the end of the chain. With two groups, record
            // 2 points on to 4 and record 4 points back to 2.
            put_double(b, at, last ? 0.0 : static_cast<double>(4 + 2 * s));
            put_double(b, at + 8, s == 0 ? 0.0 : static_cast<double>(2 * s));
            put_double(b, at + 16, static_cast<double>(summary_records[s].size()));
            for (std::size_t k = 0; k < summary_records[s].size(); ++k) {
                const auto& f = summary_records[s][k];
                const std::size_t p = at + 24 + k * 8 * summary_size();
                for (int i = 0; i < nd; ++i) put_double(b, p + 8 * i, f.doubles[i]);
                for (int i = 0; i < ni; ++i) put_int(b, p + 8 * nd + 4 * i, f.ints[i]);
                // The name record directly follows its summary record and has no control words, so
                // names start at its first byte.
                put_text(b, at + record + k * 8 * summary_size(), f.name, 8 * summary_size());
            }
        }
        for (std::size_t i = 0; i < data.size(); ++i) put_double(b, (data_word() - 1 + i) * 8, data[i]);
        return b;
    }
};

DafWriter two_segment_file() {
    DafWriter w;
    // The addresses must match the data below: words 385 to 387 hold 1.5 to 3.5, and 388 to 390
    // hold 4.5 to 6.5.
    w.summary_records = {{{{-100.0, 100.0}, {301, 3, 1, 2, 385, 387}, "first segment"},
                          {{0.0, 50.0}, {399, 3, 1, 2, 388, 390}, "second"}}};
    w.data = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    return w;
}


}  // namespace

TEST(Daf, ReadsSummariesNamesAndWords) {
    const auto daf = DafFile::from_bytes(two_segment_file().bytes(), "two.bsp");
    EXPECT_EQ(daf->type(), "SPK");
    EXPECT_EQ(daf->nd(), 2);
    EXPECT_EQ(daf->ni(), 6);
    ASSERT_EQ(daf->summaries().size(), 2u);
    const auto& s = daf->summaries()[1];
    EXPECT_EQ(s.doubles, (std::vector<double>{0.0, 50.0}));
    EXPECT_EQ(s.ints, (std::vector<std::int32_t>{399, 3, 1, 2, 388, 390}));
    EXPECT_EQ(s.name, "second");
    EXPECT_EQ(daf->summaries()[0].name, "first segment");
    const double* w = daf->words(388, 390);
    EXPECT_EQ(w[0], 4.5);
    EXPECT_EQ(w[2], 6.5);
}

TEST(Daf, FollowsTheSummaryChainInFileOrderWithOddNi) {
    DafWriter w;
    w.id = "DAF/PCK ";
    w.ni = 5;
    // No data is written although the summaries name words 641 to 760, so the test relies on
    // loading without a check of the segments' addresses. With ni = 5 the last half word of each
    // summary is padding.
    w.summary_records = {{{{1.0, 2.0}, {31006, 1, 2, 641, 700}, "a"}}, {{{3.0, 4.0}, {31007, 1, 2, 701, 760}, "b"}}};
    const auto daf = DafFile::from_bytes(w.bytes(), "chain.bpc");
    EXPECT_EQ(daf->type(), "PCK");
    ASSERT_EQ(daf->summaries().size(), 2u);
    EXPECT_EQ(daf->summaries()[0].ints, (std::vector<std::int32_t>{31006, 1, 2, 641, 700}));
    EXPECT_EQ(daf->summaries()[1].name, "b");
    EXPECT_EQ(daf->summaries()[1].doubles[1], 4.0);
}

TEST(Daf, ReadsAShortLastRecordAsFarAsItGoesAndNoFurther) {
    auto bytes = two_segment_file().bytes();
    // Keeps 43 bytes of the data record: five whole words, 385 to 389, and three bytes of the
    // sixth.
    bytes.resize(3 * record + 5 * 8 + 3);  // ends inside word 390
    const auto daf = DafFile::from_bytes(bytes, "short.bsp");
    EXPECT_EQ(daf->words(385, 389)[4], 5.5);
    // A range that runs past the last whole word fails as a whole, as does one that starts beyond
    // it. An address below 1 has a code of its own.
    EXPECT_EQ(error_code([&] { daf->words(388, 390); }), "SPICE(DAFBEGGTEND)");
    EXPECT_EQ(error_code([&] { daf->words(100000, 100001); }), "SPICE(DAFBEGGTEND)");
    EXPECT_EQ(error_code([&] { daf->words(0, 3); }), "SPICE(DAFNOSUCHADDR)");
}

TEST(Daf, RangeWithBeginningAfterEndIsRejected) {
    const auto daf = DafFile::from_bytes(two_segment_file().bytes(), "two.bsp");
    try {
        daf->words(390, 389);
        FAIL() << "no error";
    } catch (const toolkit::Error& e) {
        EXPECT_EQ(e.code, "SPICE(DAFBEGGTEND)");
        EXPECT_NE(e.message.find("390"), std::string::npos) << e.message;
        EXPECT_EQ(e.trace.back(), "read_daf_words");
    }
}

TEST(Daf, StructuralFaultsAreReportedNotRead) {
    using Bytes = std::vector<unsigned char>;
    auto put_int = [](Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put_double = [](Bytes& b, std::size_t at, double v) { std::memcpy(&b[at], &v, 8); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* code;
    };
    // Offsets refer to the four-record image of two_segment_file. FWARD = 4 leaves no record after
    // it for the names, and NSUM = 26 exceeds the (128 - 3) / 5 = 25 summaries of five words that
    // fit.
    const std::vector<Case> cases = {
        {"empty file", [](Bytes& b) { b.clear(); }, "SPICE(DAFREADFAIL)"},
        {"shorter than a record", [](Bytes& b) { b.resize(1000); }, "SPICE(DAFREADFAIL)"},
        {"not a DAF", [](Bytes& b) { std::memcpy(&b[0], "KPL/PCK ", 8); }, "SPICE(NOTADAFFILE)"},
        {"big-endian", [](Bytes& b) { std::memcpy(&b[88], "BIG-IEEE", 8); }, "SPICE(UNSUPPORTEDBFF)"},
        {"unknown format", [](Bytes& b) { std::memcpy(&b[88], "VAX-GFLT", 8); }, "SPICE(UNSUPPORTEDBFF)"},
        {"FTP string mangled", [](Bytes& b) { b[699 + 8] = 0x0D; }, "SPICE(FILECORRUPTED)"},
        {"ND negative", [&](Bytes& b) { put_int(b, 8, -1); }, "SPICE(BADSUMMARYSIZE)"},
        {"ND too large", [&](Bytes& b) { put_int(b, 8, 125); }, "SPICE(BADSUMMARYSIZE)"},
        {"NI too small", [&](Bytes& b) { put_int(b, 12, 1); }, "SPICE(BADSUMMARYSIZE)"},
        {"summary too large", [&](Bytes& b) { put_int(b, 8, 100), put_int(b, 12, 60); }, "SPICE(BADSUMMARYSIZE)"},
        {"FWARD past the end", [&](Bytes& b) { put_int(b, 76, 9); }, "SPICE(BADRECORDPOINTER)"},
        {"FWARD is the file record", [&](Bytes& b) { put_int(b, 76, 1); }, "SPICE(BADRECORDPOINTER)"},
        {"FWARD is the last record", [&](Bytes& b) { put_int(b, 76, 4); }, "SPICE(BADRECORDPOINTER)"},
        {"BWARD past the end", [&](Bytes& b) { put_int(b, 80, 1 << 30); }, "SPICE(BADRECORDPOINTER)"},
        {"NEXT past the end", [&](Bytes& b) { put_double(b, record, 77.0); }, "SPICE(BADSUMMARYRECORD)"},
        {"NEXT not whole", [&](Bytes& b) { put_double(b, record, 2.5); }, "SPICE(BADSUMMARYRECORD)"},
        {"NEXT is NaN", [&](Bytes& b) { put_double(b, record, std::nan("")); }, "SPICE(BADSUMMARYRECORD)"},
        {"NEXT loops to itself", [&](Bytes& b) { put_double(b, record, 2.0); }, "SPICE(BADSUMMARYCHAIN)"},
        {"NSUM larger than fits", [&](Bytes& b) { put_double(b, record + 16, 26.0); }, "SPICE(BADSUMMARYRECORD)"},
        {"NSUM negative", [&](Bytes& b) { put_double(b, record + 16, -1.0); }, "SPICE(BADSUMMARYRECORD)"},
    };
    for (const auto& c : cases) {
        // A fresh image for every case, so that one fault can't hide or cause another.
        Bytes bytes = two_segment_file().bytes();
        c.damage(bytes);
        EXPECT_EQ(error_code([&] { DafFile::from_bytes(bytes, "bad.bsp"); }), c.code) << c.what;
    }
}

TEST(Daf, LongerSummaryChainsLoopBackAreCaught) {
    DafWriter w;
    w.summary_records = {{{{1.0, 2.0}, {1, 0, 1, 2, 1, 1}, "a"}}, {{{3.0, 4.0}, {2, 0, 1, 2, 1, 1}, "b"}}};
    auto bytes = w.bytes();
    const double back_to_first = 2.0;
    // Record 4 begins at byte 3 * 1024. Pointing it to record 2 makes a loop of two records, which
    // comparing a record only with itself would miss.
    std::memcpy(&bytes[3 * record], &back_to_first, 8);  // record 4's NEXT
    EXPECT_EQ(error_code([&] { DafFile::from_bytes(bytes, "loop.bsp"); }), "SPICE(BADSUMMARYCHAIN)");
}

TEST(Daf, MapsFilesFromDisk) {
    const auto dir = fresh_directory("daf_test");
    const auto bytes = two_segment_file().bytes();
    write_file(dir / "two.bsp", std::string(bytes.begin(), bytes.end()));
    const auto daf = DafFile::open((dir / "two.bsp").string());
    EXPECT_EQ(daf->path(), (dir / "two.bsp").string());
    EXPECT_EQ(daf->words(385, 385)[0], 1.5);
    // An empty file exists but has no file record, hence a read error; a missing one fails
    // earlier, with the open error.
    write_file(dir / "empty.bsp", "");
    EXPECT_EQ(error_code([&] { DafFile::open((dir / "empty.bsp").string()); }), "SPICE(DAFREADFAIL)");
    EXPECT_EQ(error_code([&] { DafFile::open((dir / "absent.bsp").string()); }), "SPICE(FILEOPENFAILED)");
}

TEST(Daf, RealEphemerisAndOrientationFiles) {
    REQUIRE_SHARED_DATA();
    const auto spk = DafFile::open((shared_dir() / "kernels/de421_excerpt_2022_2025.bsp").string());
    EXPECT_EQ(spk->type(), "SPK");
    EXPECT_EQ(spk->nd(), 2);
    EXPECT_EQ(spk->ni(), 6);
    bool moon = false;
    for (const auto& s : spk->summaries()) {
        // The integers are, in order, target, centre, frame, type, begin address and end address.
        EXPECT_EQ(s.ints[2], 1) << "frame J2000";
        EXPECT_EQ(s.ints[3], 2) << "type 2";
        EXPECT_LT(s.doubles[0], s.doubles[1]);
        EXPECT_LE(s.ints[4], s.ints[5]);
        // The result isn't needed: words throws when the range isn't wholly in the file, and that
        // fails the test.
        spk->words(s.ints[4], s.ints[5]);  // every segment's data lie in the file
        if (s.ints[0] == 301) {
            moon = true;
            EXPECT_EQ(s.ints[1], 3);
        }
    }
    // Without this, a file with no Moon segment would pass, its centre never having been checked.
    EXPECT_TRUE(moon);

    const auto pck = DafFile::open((shared_dir() / "kernels/moon_pa_de421_1900-2050.bpc").string());
    EXPECT_EQ(pck->type(), "PCK");
    ASSERT_FALSE(pck->summaries().empty());
    // One integer fewer than in an SPK: frame class, reference frame and type, then the two
    // addresses.
    const auto& s = pck->summaries().front();
    EXPECT_EQ(s.ints[0], 31006);
    EXPECT_EQ(s.ints[1], 1);
    EXPECT_EQ(s.ints[2], 2);
    EXPECT_EQ(s.doubles[0], -3155716800.0);
    EXPECT_EQ(s.doubles[1], 1609416000.0);
}
