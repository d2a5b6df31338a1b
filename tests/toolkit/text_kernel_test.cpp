/*
 * Feeds small kernel texts through the parser and into a variable pool, then checks what the pool
 * holds or which error was raised. Most tests wrap their lines with data(), load them with
 * loaded() and read back with numbers() or texts(), while error_of() turns a thrown error into a
 * value to inspect. Parsing and applying are separate steps, and the tests rely on a failed apply
 * leaving the pool as it was. The last test drives the pool directly, without any kernel text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "pool.h"
#include "text_kernel.h"

using toolkit::Pool;

namespace {

const std::string file = "fixture.tk";

// The pool is taken by value and handed back, so a test can move one in to load a second kernel on
// top of the first, or pass a copy and keep its own unchanged.
Pool loaded(const std::string& text, Pool pool = {}) {
    toolkit::apply_text_kernel(toolkit::parse_text_kernel(text, file), file, pool);
    return pool;
}

std::string data(const std::string& lines) { return "KPL/PCK\n\\begindata\n" + lines + "\n\\begintext\n"; }

// A null result becomes an empty vector, so a variable that is absent or of the other type fails
// the comparison instead of being dereferenced.
std::vector<double> numbers(const Pool& pool, const std::string& name) {
    const auto* v = pool.numbers(name);
    return v ? *v : std::vector<double>{};
}

std::vector<std::string> texts(const Pool& pool, const std::string& name) {
    const auto* v = pool.texts(name);
    return v ? *v : std::vector<std::string>{};
}

// When nothing is thrown, the code reads "no error", so the caller's comparison fails with a
// readable mismatch.
toolkit::Error error_of(const std::string& text, Pool pool = {}) {
    try {
        loaded(text, std::move(pool));
    } catch (const toolkit::Error& e) {
        return e;
    }
    return {"no error", "", {}};
}

}  // namespace

TEST(TextKernel, OnlyDataBlocksBetweenExactMarkersAreRead) {
    // Blanks around a marker are allowed. The last block has no \begintext, and D must still be
    // read when the text simply ends.
    const Pool pool = loaded(
        "KPL/FK\n"
        "X = 5\n"
        "   \\begindata   \n"
        "A = 1\n"
        "\\begintext\n"
        "B = 2\n"
        "\\BEGINDATA\n"
        "C = 3\n"
        "\\begindata\n"
        "D = 4\n");
    EXPECT_EQ(pool.find("X"), nullptr) << "text before the first \\begindata is comment";
    EXPECT_EQ(numbers(pool, "A"), std::vector<double>{1});
    EXPECT_EQ(pool.find("B"), nullptr);
    EXPECT_EQ(pool.find("C"), nullptr) << "the marker is case-sensitive";
    EXPECT_EQ(numbers(pool, "D"), std::vector<double>{4});
}

TEST(TextKernel, ValueForms) {
    struct Case {
        std::string lines;
        std::vector<double> expected;
    };
    // Blanks, tabs, commas and line ends all separate values, and repeated commas add no empty
    // value. Whatever follows the closing parenthesis is ignored, so (1)(2) gives 1 alone. D works
    // as an exponent letter like E, even with no digits after it: 1D is 1.
    const std::vector<Case> cases = {
        {"V = 7", {7}},
        {"V=7", {7}},
        {"V = 1, 2, 3", {1, 2, 3}},
        {"V = 1 2", {1, 2}},
        {"V = (1)(2)", {1}},
        {"V = ( 1 2 ) 3", {1, 2}},
        {"V = ( 1,2 ,, 3 )", {1, 2, 3}},
        {"V = ( 1\n  2,\n\n  3 )", {1, 2, 3}},
        {"V\t=\t(\t4\t5\t)", {4, 5}},
        {"V = 1.5 -2.5D3 1.0E-3 +4 .5 5. 1d0 1.5d+02 -7e-1 1D", {1.5, -2500, 1e-3, 4, 0.5, 5, 1, 150, -0.7, 1}},
        {"V = ( @1972-JAN-1, 5 )", {-883656000, 5}},
        {"V = 1" + std::string(130, ' ') + "2", {1}},  // column 133 onwards is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(numbers(loaded(data(c.lines)), "V"), c.expected);
    }
}

TEST(TextKernel, CrLfLinesLoad) {
    const Pool pool = loaded("KPL/LSK\r\n\\begindata\r\nV = ( 1\r\n 2 )\r\nS = 'a'\r\n\\begintext\r\n");
    EXPECT_EQ(numbers(pool, "V"), (std::vector<double>{1, 2}));
    EXPECT_EQ(texts(pool, "S"), std::vector<std::string>{"a"});
}

TEST(TextKernel, DatesAreSecondsPastJ2000InPlainDays) {
    // Seconds count from noon on 2000-JAN-1 in days of 86400 s, without leap seconds. 1972-JAN-1
    // lies 10227 days before 2000-JAN-1, so it gives -(10227 * 86400 + 43200) = -883656000. A day
    // past the month's end rolls over: 2001-FEB-29 counts as 1 March, 425 days on, or 425 * 86400
    // - 43200 = 36676800.
    const std::vector<std::pair<std::string, double>> cases = {
        {"@1972-JAN-1", -883656000},       {"@2000-JAN-01/12:00", 0},      {"@2000-JAN-1-12:00:00.5", 0.5},
        {"@2001-FEB-29", 36676800},        {"@2025-02-07T12:00:00", 792201600}, {"@1-JAN-2000", -43200},
        {"@2017-JAN-1", 536500800},        {"@JAN-1-2000", -43200},        {"@2000-01-01T12:00:00", 0},
        {"@2000-jan-01/13:30", 5400},      {"@2000-JANUARY-1", -43200},    {"@1999-DEC-31/23:59:59.25", -43200.75},
    };
    for (const auto& [date, seconds] : cases) EXPECT_EQ(numbers(loaded(data("V = " + date)), "V"), std::vector<double>{seconds}) << date;
}

TEST(TextKernel, Strings) {
    // A doubled quote stands for one quote, and a string left open ends with its line. The line
    // for L is 106 characters long, within the 132 columns, so the cut to 80 comes from the limit
    // on strings.
    const Pool pool = loaded(data("S = 'it''s'\n"
                                  "U = 'no closing quote\n"
                                  "L = '" + std::string(100, 'x') + "'\n"
                                  "M = ( 'a', 'b c'\n 'd' )"));
    EXPECT_EQ(texts(pool, "S"), std::vector<std::string>{"it's"});
    EXPECT_EQ(texts(pool, "U"), std::vector<std::string>{"no closing quote"});
    EXPECT_EQ(texts(pool, "L"), std::vector<std::string>{std::string(80, 'x')});
    EXPECT_EQ(texts(pool, "M"), (std::vector<std::string>{"a", "b c", "d"}));
}

TEST(TextKernel, NamesAreCaseSensitiveAndMayHoldPunctuation) {
    // 32 characters is the longest name accepted; the error cases below show 33 being refused.
    const std::string longest(32, 'N');
    const Pool pool = loaded(data("DASH-NAME/x.y_z = 1\nlower = 2\n" + longest + " = 3"));
    EXPECT_EQ(numbers(pool, "DASH-NAME/x.y_z"), std::vector<double>{1});
    EXPECT_EQ(pool.find("DASH-NAME/X.Y_Z"), nullptr);
    EXPECT_EQ(pool.find("LOWER"), nullptr);
    EXPECT_EQ(numbers(pool, longest), std::vector<double>{3});
}

TEST(TextKernel, AssignReplacesAndAppendExtendsOrCreates) {
    Pool pool = loaded(data("A = ( 1 2 )\nB += 'x'\nA += 3"));
    // Appending works across kernels as within one, and a second = for C in the same text wins
    // over the first.
    pool = loaded(data("A += 4\nB += ( 'y' 'z' )\nC = 9\nC = 10"), std::move(pool));
    EXPECT_EQ(numbers(pool, "A"), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(texts(pool, "B"), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(numbers(pool, "C"), std::vector<double>{10});
    pool = loaded(data("A = 'now text'"), std::move(pool));
    EXPECT_EQ(texts(pool, "A"), std::vector<std::string>{"now text"}) << "= replaces whatever type was there";
}

TEST(TextKernel, ErrorsNameTheCodeFileAndLine) {
    struct Case {
        std::string lines;  // starting at line 3 of the fixture
        std::string code;
        int line;
    };
    const std::vector<Case> cases = {
        {"X -= 3", "SPICE(BADVARASSIGN)", 3},
        {"A = 1\nFOO BAR 3", "SPICE(BADVARASSIGN)", 4},
        {"X =", "SPICE(BADVARASSIGN)", 3},
        {"X = ()", "SPICE(BADVARASSIGN)", 3},
        {"X = (\n\n)", "SPICE(BADVARASSIGN)", 3},
        {"= 4", "SPICE(BADVARASSIGN)", 3},
        {"\\begindata junk", "SPICE(BADVARASSIGN)", 3},
        {"X = 5 )", "SPICE(BADVARASSIGN)", 3},
        {"X = ( 1 ( 2 ) )", "SPICE(BADVARASSIGN)", 3},
        {"X = 1.5.3", "SPICE(NUMBEREXPECTED)", 3},
        {"X = 0x10", "SPICE(NUMBEREXPECTED)", 3},
        {"X = abc", "SPICE(NUMBEREXPECTED)", 3},
        {"X = ( 1\n 2 e5 )", "SPICE(NUMBEREXPECTED)", 4},
        {"X = 1e999", "SPICE(NUMBEREXPECTED)", 3},
        {"X = ''", "SPICE(TYPEMISMATCH)", 3},
        {"X = ( 1 'a' )", "SPICE(TYPEMISMATCH)", 3},
        {"X = 'a' 1", "SPICE(TYPEMISMATCH)", 3},
        {"X = 1\nX += 'a'", "SPICE(TYPEMISMATCH)", 4},
        {"X = @J2000", "SPICE(BADTIMESPEC)", 3},
        {"X = @2000-XYZ-1", "SPICE(BADTIMESPEC)", 3},
        {"X = @2000-13-1", "SPICE(BADTIMESPEC)", 3},
        {"X = @2000-JAN-1/12:00:00:00", "SPICE(BADTIMESPEC)", 3},
        {"X = @9999999999999999999-JAN-1", "SPICE(BADTIMESPEC)", 3},
        {"X = @.-JAN-.", "SPICE(BADTIMESPEC)", 3},
        {std::string(33, 'N') + " = 1", "SPICE(BADVARNAME)", 3},
        {"A = 1\nX = ( 1 2", "SPICE(BADVARASSIGN)", 4},  // list still open at \begintext
        // The ')' of a list falls past column 132, so the list runs on into the next line.
        {"X = ( 1" + std::string(130, ' ') + ")\nY = 2", "SPICE(NUMBEREXPECTED)", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const toolkit::Error e = error_of(data(c.lines));
        EXPECT_EQ(e.code, c.code);
        EXPECT_NE(e.message.find(file), std::string::npos) << e.message;
        EXPECT_NE(e.message.find("Line " + std::to_string(c.line) + " "), std::string::npos) << e.message;
    }
}

TEST(TextKernel, UnterminatedListAtEndOfFileIsAnError) {
    const toolkit::Error e = error_of("\\begindata\nA = 1\nX = ( 1 2\n 3\n");
    EXPECT_EQ(e.code, "SPICE(BADVARASSIGN)");
    EXPECT_NE(e.message.find("Line 3 "), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("end of the file"), std::string::npos) << e.message;
}

TEST(TextKernel, AppendOfTheWrongTypeChangesNothing) {
    Pool pool = loaded(data("X = 1"));
    const auto before = pool.generation();
    // error_of() works on a copy of the pool, so this call can check only the error; the apply
    // below runs on the pool itself.
    const toolkit::Error e = error_of(data("Y = 2\nX += 'a'"), pool);
    EXPECT_EQ(e.code, "SPICE(TYPEMISMATCH)");
    EXPECT_NE(e.message.find("Line 4 "), std::string::npos) << e.message;
    try {
        toolkit::apply_text_kernel(toolkit::parse_text_kernel(data("Y = 2\nX += 'a'"), file), file, pool);
    } catch (const toolkit::Error&) {
    }
    // Y comes before the faulty line and is valid, yet it must not be stored: a kernel is applied
    // whole or not at all.
    EXPECT_EQ(pool.find("Y"), nullptr);
    EXPECT_EQ(pool.generation(), before);
}

TEST(Pool, GenerationMovesWithEveryChange) {
    Pool pool;
    const auto g0 = pool.generation();
    pool.assign("A", toolkit::PoolValue{false, {1}, {}}, false);
    const auto g1 = pool.generation();
    // Erasing a name that is not there is no change, so the counter must stay put.
    pool.erase("nothing");
    EXPECT_EQ(pool.generation(), g1);
    pool.erase("A");
    EXPECT_GT(g1, g0);
    EXPECT_GT(pool.generation(), g1);
    EXPECT_EQ(pool.find("A"), nullptr);
    // Appending to an absent name creates it, here as text, so numbers() must give null and
    // appending a number must fail.
    pool.assign("T", toolkit::PoolValue{true, {}, {"x"}}, true);
    EXPECT_EQ(pool.numbers("T"), nullptr);
    ASSERT_NE(pool.texts("T"), nullptr);
    try {
        pool.assign("T", toolkit::PoolValue{false, {1}, {}}, true);
        FAIL() << "no error";
    } catch (const toolkit::Error& e) {
        EXPECT_EQ(e.code, "SPICE(TYPEMISMATCH)");
    }
}
