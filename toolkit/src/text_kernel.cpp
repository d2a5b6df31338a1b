/*
 * Reads text kernels: cuts the text into lines, turns the assignments in its data blocks into a
 * list, and applies such a list to a Pool. The Parser keeps its state from line to line because a
 * parenthesised list may span several, and finish_file has to come last since it rejects a list
 * that is still open. Parsing touches no pool, and applying checks the types of the whole list
 * before the first write, so a kernel that fails either stage leaves the pool unchanged.
 */
#include "text_kernel.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "errors.h"

namespace toolkit {
namespace {

// Lines and strings beyond their limits are cut without an error, whereas a longer name is
// refused.
constexpr std::size_t line_limit = 132;
constexpr std::size_t name_limit = 32;
constexpr std::size_t string_limit = 80;

// Testing for the space alone is enough because parse_text_kernel has already turned tabs into
// spaces.
bool is_blank(char c) { return c == ' '; }
bool ends_token(char c) { return c == ' ' || c == ',' || c == '(' || c == ')' || c == '\''; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// ---- numbers -------------------------------------------------------------------------------------------

// [+-] digits [. digits] [E|e|D|d [+-] digits], with a point at either end allowed and the exponent's
// digits optional (`1D` is 1).
std::optional<double> parse_number(std::string_view t) {
    // The token is rewritten into one form for from_chars, which takes neither a leading '+' nor a
    // D exponent: `-.5D3` becomes `-0.5e3`, which is -500, and `+7.` becomes `7.0`.
    std::size_t i = 0;
    std::string canonical;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') canonical += '-';
        ++i;
    }
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return t.substr(from, i - from);
    };
    const std::string_view whole = digits();
    std::string_view fraction;
    if (i < t.size() && t[i] == '.') {
        ++i;
        fraction = digits();
    }
    // Without this test the zeros filled in below would turn a lone sign, a lone point or `E5`
    // into the number 0.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    canonical += whole.empty() ? "0" : std::string(whole);
    canonical += ".";
    canonical += fraction.empty() ? "0" : std::string(fraction);
    if (i < t.size() && std::strchr("EeDd", t[i])) {
        ++i;
        canonical += 'e';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) canonical += t[i++];
        const std::string_view exponent = digits();
        canonical += exponent.empty() ? "0" : std::string(exponent);
    }
    // Leftover characters refuse the whole token, as in `1.2.3` or `12km`.
    if (i != t.size()) return std::nullopt;
    double value = 0;
    // from_chars does not depend on the locale, and it reports a value outside the range of
    // double, such as `1e999`, as an error.
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec != std::errc() || end != canonical.data() + canonical.size()) return std::nullopt;
    return value;
}

// ---- @-dates -------------------------------------------------------------------------------------------

struct DateItem {
    // True for a run of letters, false for a run of digits and points.
    bool word = false;
    std::string text;
};

// Items end where letters meet digits as well as at separators, so `1-jan-2000T12:30` gives 1,
// JAN, 2000, T, 12, 30. The separators themselves are dropped, which means that a '-' is never a
// sign here. Any other character refuses the date.
std::optional<std::vector<DateItem>> date_items(std::string_view t) {
    std::vector<DateItem> items;
    std::size_t i = 0;
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (std::isalpha(c)) {
            DateItem item{true, {}};
            while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])))
                item.text += static_cast<char>(std::toupper(static_cast<unsigned char>(t[i++])));
            items.push_back(std::move(item));
        } else if (std::isdigit(c) || c == '.') {
            DateItem item{false, {}};
            while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.')) item.text += t[i++];
            items.push_back(std::move(item));
        } else if (c == '-' || c == '/' || c == ':') {
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return items;
}

// Expects upper case, as date_items produces it, and accepts the full name or exactly its first
// three letters. An unknown word gives 0, which the month range check in parse_date refuses.
int month_number(const std::string& word) {
    static constexpr std::array<const char*, 12> names = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                                          "MAY",     "JUNE",     "JULY",      "AUGUST",
                                                          "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    for (std::size_t m = 0; m < names.size(); ++m) {
        const std::string_view full = names[m];
        if (word == full || (word.size() == 3 && full.substr(0, 3) == word)) return static_cast<int>(m) + 1;
    }
    return 0;
}

// The limit of nine digits keeps stoll from overflowing, and with words and points excluded it
// sees digits only.
std::optional<std::int64_t> whole_number(const DateItem& item) {
    if (item.word || item.text.empty() || item.text.size() > 9 || item.text.find('.') != std::string::npos)
        return std::nullopt;
    return std::stoll(item.text);
}

// Three characters or a value above 31 cannot be a day: `99` and `004` count as years, `12` does
// not.
bool looks_like_year(const DateItem& item) {
    if (item.word) return false;
    if (item.text.size() >= 3) return true;
    const auto n = whole_number(item);
    return n && *n > 31;
}

// Days from 1970-01-01 to y-m-d of the proleptic Gregorian calendar (m in 1..12).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before.
    y -= m <= 2;
    // Division has to round down for negative years: January of year 0 arrives here as y = -1 and
    // must fall in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-01-01, y is 1999, era 4, yoe 399, doy 306 and doe 146037, so the result is 584388 +
    // 146037 - 719468 = 10957.
    return era * 146097 + doe - 719468;
}

// Year, month and day in any of the orders Y-MON-D, D-MON-Y, MON-D-Y, Y-M-D, M-D-Y, then up to
// hour, minute and second; days past the end of a month roll into the next.
std::optional<double> parse_date(std::string_view t) {
    auto parsed = date_items(t);
    if (!parsed || parsed->size() < 3) return std::nullopt;
    std::vector<DateItem> items = std::move(*parsed);
    // The T is dropped only directly after the date; a word anywhere later is refused in the clock
    // loop.
    if (items.size() > 3 && items[3].word && items[3].text == "T") items.erase(items.begin() + 3);
    std::int64_t year = 0, month = 0, day = 0;
    const DateItem &a = items[0], &b = items[1], &c = items[2];
    std::optional<std::int64_t> y, d;
    if (b.word && !a.word && !c.word) {
        month = month_number(b.text);
        // The year is taken from the end only if that item alone looks like one. `1-JAN-99` is day
        // 1 of year 99, but `5-JAN-10` is day 10 of year 5, and no century is added.
        const bool year_first = looks_like_year(a) || !looks_like_year(c);
        y = whole_number(year_first ? a : c);
        d = whole_number(year_first ? c : a);
    } else if (a.word && !b.word && !c.word) {
        month = month_number(a.text);
        d = whole_number(b);
        y = whole_number(c);
    } else if (!a.word && !b.word && !c.word) {
        // The same choice also fixes where the month stands: `2000-3-4` and `3-4-2000` both mean 4
        // March 2000.
        const bool year_first = looks_like_year(a) || !looks_like_year(c);
        const auto m = whole_number(year_first ? b : a);
        if (!m) return std::nullopt;
        month = *m;
        y = whole_number(year_first ? a : c);
        d = whole_number(year_first ? c : b);
    } else {
        return std::nullopt;
    }
    if (!y || !d || month < 1 || month > 12 || *d < 1 || *d > 31) return std::nullopt;
    year = *y;
    day = *d;

    // Cannot wrap below zero, as shorter lists were refused and the T is erased only from lists
    // longer than three.
    const std::size_t time_items = items.size() - 3;
    if (time_items > 3) return std::nullopt;
    double clock[3] = {0, 0, 0};
    for (std::size_t k = 0; k < time_items; ++k) {
        const DateItem& item = items[3 + k];
        if (item.word) return std::nullopt;
        // Hours and minutes must be whole numbers; only the seconds may have a fraction.
        if (k < 2) {
            const auto whole = whole_number(item);
            if (!whole) return std::nullopt;
            clock[k] = static_cast<double>(*whole);
        } else {
            const auto seconds = parse_number(item.text);
            if (!seconds) return std::nullopt;
            clock[k] = *seconds;
        }
    }
    // Hour 24 and seconds from 60 up to, but not including, 61 are accepted and simply run on into
    // the following minute or day.
    if (clock[0] > 24 || clock[1] > 59 || clock[2] >= 61) return std::nullopt;
    const std::int64_t days = days_from_civil(year, month, 1) + (day - 1) - days_from_civil(2000, 1, 1);
    // Counted from noon on 1 January 2000: `2000-JAN-1` gives -43200 and `2000-JAN-1T12` gives 0.
    // Every day has 86400 seconds, so no leap seconds enter.
    return static_cast<double>(days) * 86400.0 + (clock[0] * 3600.0 + clock[1] * 60.0 + clock[2]) - 43200.0;
}

// ---- the parser ----------------------------------------------------------------------------------------

class Parser {
public:
    explicit Parser(const std::string& file) : file_(file) {}

    void line(std::string_view text, int number) {
        // An open list takes precedence over the block markers. Only \begintext is looked for, to
        // give a clearer error; a \begindata here is read as a value and fails as a number.
        if (open_list_) {
            if (trimmed(text) == "\\begintext")
                error(pending_.line, "SPICE(BADVARASSIGN)",
                      "the list of values for " + pending_.name + " is not closed with ')' before \\begintext.");
            // Errors in a value name the line being read, while pending_.line keeps the line on
            // which the assignment began.
            line_ = number;
            if (read_values(text, 0, true)) finish();
            return;
        }
        const std::string_view content = trimmed(text);
        if (content == "\\begindata") {
            data_ = true;
        } else if (content == "\\begintext") {
            data_ = false;
        } else if (data_ && !content.empty()) {
            line_ = number;
            assignment(text);
        }
    }

    std::vector<Assignment> finish_file() {
        if (open_list_)
            error(pending_.line, "SPICE(BADVARASSIGN)",
                  "the list of values for " + pending_.name + " is not closed with ')' before the end of the file.");
        // Hands the list over, so this is meant to be called once, after the last line.
        return std::move(out_);
    }

private:
    [[noreturn]] void error(int line, const std::string& code, const std::string& what) const {
        fail(code, "Line " + std::to_string(line) + " of the text kernel " + file_ + ": " + what);
    }
    [[noreturn]] void error(const std::string& code, const std::string& what) const { error(line_, code, what); }

    void assignment(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size() && is_blank(text[i])) ++i;
        // The name also stops at '=' and '+', so `A+=1` needs no blanks around the operator.
        const std::size_t start = i;
        while (i < text.size() && !is_blank(text[i]) && text[i] != '=' && text[i] != '+') ++i;
        const std::string name(text.substr(start, i - start));
        while (i < text.size() && is_blank(text[i])) ++i;
        bool append = false;
        // i may equal the length here; substr then gives an empty view and the line ends in the
        // error below.
        if (text.substr(i, 2) == "+=") {
            append = true;
            i += 2;
        } else if (text.substr(i, 1) == "=") {
            i += 1;
        } else {
            error("SPICE(BADVARASSIGN)", "'" + std::string(trimmed(text)) +
                                             "' is not an assignment of the form NAME = values or NAME += values.");
        }
        if (name.empty()) error("SPICE(BADVARASSIGN)", "the assignment has no variable name.");
        if (name.size() > name_limit)
            error("SPICE(BADVARNAME)", "the variable name " + name + " is longer than " +
                                           std::to_string(name_limit) + " characters.");
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i == text.size()) error("SPICE(BADVARASSIGN)", "no value is given to " + name + ".");

        // Replaces the whole assignment, since finish has moved the last one out, and clears
        // have_type_ so that the first new value chooses the type.
        pending_ = Assignment{name, {}, append, line_};
        have_type_ = false;
        if (text[i] == '(') {
            // Set before reading so that, if no ')' is found on this line, line() passes the next
            // ones on as values.
            open_list_ = true;
            if (read_values(text, i + 1, true)) finish();
        } else {
            // Without parentheses the value ends with the line, yet it may still hold several
            // elements: `A = 1, 2` stores two numbers.
            read_values(text, i, false);
            finish();
        }
    }

    // Reads elements from text[i..]; true once a list's ')' is met (always true for scalars).
    bool read_values(std::string_view text, std::size_t i, bool list) {
        while (true) {
            while (i < text.size() && (is_blank(text[i]) || text[i] == ',')) ++i;
            // At the end of the line a scalar is complete, but a list waits for more. Commas were
            // skipped like blanks, so `(1,,2)` holds two values.
            if (i == text.size()) return !list;
            const char c = text[i];
            if (c == ')') {
                if (!list) error("SPICE(BADVARASSIGN)", "a ')' closes no list in the value of " + pending_.name + ".");
                return true;
            }
            if (c == '(') error("SPICE(BADVARASSIGN)", "a '(' inside the value of " + pending_.name + ".");
            if (c == '\'') {
                i = read_string(text, i);
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && !ends_token(text[end])) ++end;
            // Never empty, because blanks, commas, parentheses and quotes were dealt with above;
            // front() is therefore valid and the loop moves on.
            const std::string_view token = text.substr(i, end - i);
            i = end;
            if (token.front() == '@') {
                const auto seconds = parse_date(token.substr(1));
                if (!seconds)
                    error("SPICE(BADTIMESPEC)", "'" + std::string(token) + "' is not a date this language accepts.");
                // A date is stored as a plain number and may share a list with numbers. As blanks
                // end a token, its clock has to be attached with a T or another separator.
                add_number(*seconds);
            } else {
                const auto value = parse_number(token);
                if (!value)
                    error("SPICE(NUMBEREXPECTED)", "'" + std::string(token) + "' in the value of " + pending_.name +
                                                       " is not a number, a quoted string or an @date.");
                add_number(*value);
            }
        }
    }

    // A quoted string from text[i] (the opening quote); an unclosed one runs to the end of the line.
    std::size_t read_string(std::string_view text, std::size_t i) {
        std::string value;
        ++i;
        while (i < text.size()) {
            if (text[i] == '\'') {
                // A doubled quote stands for one quote character: `'it''s'` is stored as it's.
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    value += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += text[i++];
        }
        if (value.empty())
            error("SPICE(TYPEMISMATCH)", "a quoted string with no characters in the value of " + pending_.name + ".");
        // Cut after doubled quotes were merged, so the limit counts stored characters.
        if (value.size() > string_limit) value.resize(string_limit);
        set_type(true);
        pending_.value.texts.push_back(std::move(value));
        return i;
    }

    void add_number(double v) {
        set_type(false);
        pending_.value.numbers.push_back(v);
    }

    // The first element fixes the type of the whole value, and each later one has to agree with
    // it.
    void set_type(bool text) {
        if (have_type_ && pending_.value.is_text != text)
            error("SPICE(TYPEMISMATCH)", "the value of " + pending_.name + " mixes numbers and strings.");
        have_type_ = true;
        pending_.value.is_text = text;
    }

    void finish() {
        open_list_ = false;
        // No element was read, as with `()` or a list of commas only.
        if (!have_type_)
            error(pending_.line, "SPICE(BADVARASSIGN)", "the list of values for " + pending_.name + " is empty.");
        // pending_ is left moved-from, which is harmless because assignment() refills it before
        // its next use.
        out_.push_back(std::move(pending_));
    }

    // Refers to the caller's string, which has to outlive the parser.
    const std::string& file_;
    std::vector<Assignment> out_;
    // Starts false, so text before the first \begindata is skipped.
    bool data_ = false;
    bool open_list_ = false;
    bool have_type_ = false;
    Assignment pending_;
    int line_ = 0;
};

}  // namespace

std::vector<Assignment> parse_text_kernel(std::string_view text, const std::string& file) {
    Parser parser(file);
    std::string line;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(start, end - start));
        start = end + 1;
        ++number;
        // The carriage return goes first so that it does not count towards the limit. What lies
        // beyond column 132 is lost, so a ')' there closes nothing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > line_limit) line.resize(line_limit);
        for (char& c : line)
            if (c == '\t') c = ' ';
        parser.line(line, number);
    }
    return parser.finish_file();
}

std::vector<Assignment> read_text_kernel(const std::string& path) {
    Trace here("read_text_kernel");
    // Binary mode leaves line ends as stored; parse_text_kernel strips the carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("SPICE(FILEREADFAILED)", "The text kernel " + path + " could not be opened.");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) fail("SPICE(FILEREADFAILED)", "The text kernel " + path + " could not be read.");
    return parse_text_kernel(text, path);
}

void apply_text_kernel(const std::vector<Assignment>& assignments, const std::string& file, Pool& pool) {
    // Type of each variable as it will be after the assignments so far.
    std::map<std::string, bool, std::less<>> types;
    for (const Assignment& a : assignments) {
        auto known = types.find(a.name);
        std::optional<bool> current;
        // Types set earlier in this list win over the pool's: after `A = 'x'`, `A += 'y'` is valid
        // even if the pool still holds A as numbers.
        if (known != types.end()) current = known->second;
        else if (const PoolValue* v = pool.find(a.name)) current = v->is_text;
        if (a.append && current && *current != a.value.is_text)
            fail("SPICE(TYPEMISMATCH)", "Line " + std::to_string(a.line) + " of the text kernel " + file + ": " +
                                            (a.value.is_text ? "strings" : "numbers") + " cannot be appended to " +
                                            a.name + ", which holds " + (*current ? "strings" : "numbers") + ".");
        types[a.name] = a.value.is_text;
    }
    // Order matters, since an append extends what the earlier assignments left. Values are copied,
    // so the caller's list stays intact.
    for (const Assignment& a : assignments) pool.assign(a.name, a.value, a.append);
}

}  // namespace toolkit
