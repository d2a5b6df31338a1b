/*
 * Expands the kernel list of a meta-kernel and compares the resulting names with what is expected.
 * Each case goes as text through the parser into a pool, and the list is read back from there, so
 * the tests cover parsing and expansion together. The file name given at loading is also the one
 * asked for, and it turns up in error messages.
 */
#include <gtest/gtest.h>

#include "errors.h"
#include "meta_kernel.h"
#include "pool.h"
#include "text_kernel.h"

namespace {

// The pool is new on each call, so path symbols from one case cannot leak into the next. The
// assignments sit between the two markers because a text kernel is read as data only there.
std::vector<std::string> listed(const std::string& lines) {
    const std::string text = "KPL/MK\n\\begindata\n" + lines + "\n\\begintext\n";
    toolkit::Pool pool;
    toolkit::apply_text_kernel(toolkit::parse_text_kernel(text, "list.tm"), "list.tm", pool);
    return toolkit::listed_kernels(pool, "list.tm");
}

using Names = std::vector<std::string>;

}  // namespace

TEST(MetaKernel, PathSymbolsAreReplacedAnywhereLongestFirstCaseSensitive) {
    struct Case {
        std::string kernels;
        Names expected;
    };
    // T is a prefix of both TOP and TS, so a shortest-first match would turn $TS/a.tk into
    // /mkS/a.tk. In $Tsub only T fits, and the rest of the word stays: /mksub.
    const std::string symbols =
        "PATH_SYMBOLS = ( 'TOP', 'SDIR', 'T', 'TS' )\n"
        "PATH_VALUES  = ( '/top', '/sub', '/mk', '/ts' )\n";
    const std::vector<Case> cases = {
        {"'$TOP/where.tk$SDIR'", {"/top/where.tk/sub"}},
        {"'$TS/a.tk'", {"/ts/a.tk"}},
        {"'$Tsub/a.tk'", {"/mksub/a.tk"}},
        {"'$top/a.tk'", {"$top/a.tk"}},
        {"'$NOPE/a.tk'", {"$NOPE/a.tk"}},
        {"'a$'", {"a$"}},
        {"( 'x.tk' '$T/y.tk' )", {"x.tk", "/mk/y.tk"}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(symbols + "KERNELS_TO_LOAD = " + c.kernels), c.expected) << c.kernels;
}

TEST(MetaKernel, PlusContinuesAnElementIntoTheNext) {
    EXPECT_EQ(listed("KERNELS_TO_LOAD = ( '/data/kernels/+'\n 'lsk/naif0012.tls'\n 'b.tk   ' '  c.tk' )"),
              (Names{"/data/kernels/lsk/naif0012.tls", "b.tk", "  c.tk"}));
    // A plus still continues when blanks follow it, and the last one has nothing to join and is
    // dropped.
    EXPECT_EQ(listed("KERNELS_TO_LOAD = ( 'a+  ' 'b+' 'c' 'd+' )"), (Names{"abc", "d"}));
    // The pieces of a path value are joined before the value replaces its symbol.
    EXPECT_EQ(listed("PATH_SYMBOLS = 'K'\nPATH_VALUES = ( '/very/long/+' 'folder' )\nKERNELS_TO_LOAD = '$K/x.bsp'"),
              Names{"/very/long/folder/x.bsp"});
}

TEST(MetaKernel, ScalarAndNumericLists) {
    EXPECT_EQ(listed("KERNELS_TO_LOAD = 'only.tk'"), Names{"only.tk"});
    EXPECT_EQ(listed("KERNELS_TO_LOAD = ( 1 2 )"), Names{});
}

TEST(MetaKernel, UnequalSymbolAndValueCountsAreAnError) {
    for (const std::string lines : {"PATH_SYMBOLS = ( 'A' 'B' )\nPATH_VALUES = '/a'\nKERNELS_TO_LOAD = 'x'",
                                    "PATH_VALUES = '/a'\nKERNELS_TO_LOAD = 'x'"}) {
        try {
            listed(lines);
            // Without this a call that returns normally would pass the test.
            ADD_FAILURE() << "no error for " << lines;
        } catch (const toolkit::Error& e) {
            EXPECT_EQ(e.code, "SPICE(PATHMISMATCH)");
            EXPECT_NE(e.message.find("list.tm"), std::string::npos) << e.message;
        }
    }
}

TEST(MetaKernel, OrdinalsAreWords) {
    // The compound words are hyphenated; 101 and 112 are given in digits, and 112 takes "th"
    // although it ends in 2.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {1, "first"},      {2, "second"},       {3, "third"},   {4, "fourth"},  {12, "twelfth"},
        {20, "twentieth"}, {21, "twenty-first"}, {42, "forty-second"}, {101, "101st"}, {112, "112th"}};
    for (const auto& [n, word] : cases) EXPECT_EQ(toolkit::ordinal_word(n), word);
}
