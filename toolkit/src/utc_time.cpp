#include "utc_time.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>

#include "errors.h"

namespace toolkit {
namespace {

struct CalendarTime {
    long long year = 0;
    int month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};

constexpr const char* month_names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool leap_year(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(long long year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// Julian day number of a Gregorian calendar date.
long long julian_day_number(long long y, int m, int d) {
    const long long a = (14 - m) / 12;
    const long long y2 = y + 4800 - a;
    const long long m2 = m + 12 * a - 3;
    return d + (153 * m2 + 2) / 5 + 365 * y2 + y2 / 4 - y2 / 100 + y2 / 400 - 32045;
}

[[noreturn]] void bad_time(std::string_view text, const std::string& why) {
    fail("SPICE(BADTIMESTRING)", "The time string '" + std::string(text) + "' could not be read: " + why);
}

int month_from_name(const std::string& name) {
    std::string upper;
    for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (int i = 0; i < 12; ++i)
        if (upper.compare(0, 3, month_names[i]) == 0 && upper.size() >= 3) return i + 1;
    return 0;
}

// The forms read: "M/D/YYYY [H:M[:S]]", "YYYY-MM-DD[T| ]H:M[:S]", "YYYY MON DD [H:M[:S]]", each optionally
// followed by "UTC". Anything else is refused rather than guessed at.
CalendarTime parse(std::string_view text) {
    static const std::string time_part = R"((?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}(?:\.\d*)?|\.\d+))?)?)";
    static const std::string tail = R"((?:\s+UTC)?\s*$)";
    static const std::regex slash_form("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})" + time_part + tail, std::regex::icase);
    static const std::regex iso_form("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})" + time_part + tail, std::regex::icase);
    static const std::regex named_form("^\\s*(\\d{4})[ -]+([A-Za-z]{3,9})[ -]+(\\d{1,2})" + time_part + tail,
                                       std::regex::icase);
    const std::string s(text);
    std::smatch m;
    CalendarTime t;
    if (std::regex_match(s, m, slash_form)) {
        t.month = std::stoi(m[1]);
        t.day = std::stoi(m[2]);
        t.year = std::stoll(m[3]);
    } else if (std::regex_match(s, m, iso_form)) {
        t.year = std::stoll(m[1]);
        t.month = std::stoi(m[2]);
        t.day = std::stoi(m[3]);
    } else if (std::regex_match(s, m, named_form)) {
        t.year = std::stoll(m[1]);
        t.month = month_from_name(m[2]);
        if (t.month == 0) bad_time(text, "'" + m[2].str() + "' is not a month.");
        t.day = std::stoi(m[3]);
    } else {
        bad_time(text, "it is not of a form this layer reads (for example \"2/7/2025 12:00:0.0\").");
    }
    if (m[4].matched) t.hour = std::stoi(m[4]);
    if (m[5].matched) t.minute = std::stoi(m[5]);
    if (m[6].matched) t.second = std::strtod(m[6].str().c_str(), nullptr);
    return t;
}

const std::vector<double>& pool_numbers(const Pool& pool, const char* name, std::size_t count) {
    const auto* values = pool.numbers(name);
    if (values == nullptr || values->size() < count)
        fail("SPICE(KERNELVARNOTFOUND)", std::string("The variable ") + name +
                                             " is not in the kernel pool (or has too few values); it comes "
                                             "from a leapseconds kernel.");
    return *values;
}

// TAI - UTC at formal UTC seconds u: the last table entry at or before u; before the table, one second
// less than its first value.
double delta_at(const std::vector<double>& table, double u) {
    double value = table[0] - 1.0;
    for (std::size_t k = 0; k + 1 < table.size(); k += 2)
        if (table[k + 1] <= u) value = table[k];
    return value;
}

// True when the table adds a leap second at the end of the day that starts at formal UTC seconds day_start.
bool day_ends_with_leap_second(const std::vector<double>& table, double day_start) {
    for (std::size_t k = 2; k + 1 < table.size(); k += 2)
        if (table[k + 1] == day_start + 86400.0 && table[k] > table[k - 2]) return true;
    return false;
}

}  // namespace

double utc_to_et(std::string_view text, const Pool& pool) {
    Trace here("utc_to_et");
    const CalendarTime t = parse(text);
    if (t.month < 1 || t.month > 12) bad_time(text, "the month must be from 1 to 12.");
    const int month_days = days_in_month(t.year, t.month);
    if (t.day < 1 || t.day > month_days)
        bad_time(text, "the day of the month must be from 1 to " + std::to_string(month_days) + ".");
    if (t.hour > 23) bad_time(text, "the hour must be from 0 to 23.");
    if (t.minute > 59) bad_time(text, "the minute must be from 0 to 59.");

    const auto* table = pool.numbers("DELTET/DELTA_AT");
    if (table == nullptr || table->size() < 2 || table->size() % 2 != 0)
        fail("SPICE(NOLEAPSECONDS)",
             "The variable DELTET/DELTA_AT, which holds the leap seconds, is not in the kernel pool. "
             "Load a leapseconds kernel with furnsh_c first.");
    const double day_start =
        static_cast<double>((julian_day_number(t.year, t.month, t.day) - 2451545) * 86400 - 43200);
    const bool leap_minute = t.hour == 23 && t.minute == 59 && day_ends_with_leap_second(*table, day_start);
    if (!(t.second >= 0.0 && t.second < (leap_minute ? 61.0 : 60.0)))
        bad_time(text, "the seconds must be at least 0 and less than 60 (61 in a leap second).");

    const double u = static_cast<double>((julian_day_number(t.year, t.month, t.day) - 2451545) * 86400 +
                                         (t.hour * 3600 + t.minute * 60 - 43200)) +
                     t.second;
    const double delta_t_a = pool_numbers(pool, "DELTET/DELTA_T_A", 1)[0];
    const double k = pool_numbers(pool, "DELTET/K", 1)[0];
    const double eb = pool_numbers(pool, "DELTET/EB", 1)[0];
    const auto& m = pool_numbers(pool, "DELTET/M", 2);

    // TDB - TT = K sin E, E = M + EB sin M, M = M0 + M1 TT (TT in seconds past J2000, not iterated).
    // Within a leap second (seconds 60 to 61) the old offset still applies.
    const double table_time = u - std::fmax(0.0, t.second - 59.0);
    const double tt = (u + delta_at(*table, table_time)) + delta_t_a;
    const double mean_anomaly = m[0] + m[1] * tt;
    const double eccentric_anomaly = mean_anomaly + eb * std::sin(mean_anomaly);
    return tt + k * std::sin(eccentric_anomaly);
}

std::string tdb_calendar(double et) {
    // The calendar arithmetic below holds for Julian day numbers from 0 on (some 6,700 years back); a
    // damaged kernel's epochs beyond that, or not numbers at all, are given in seconds.
    if (!(std::fabs(et) < 2e11)) return std::to_string(et) + " (TDB seconds past J2000)";
    long long millis = std::llround(et * 1000.0) + 43200000LL;  // from 2000-01-01 00:00
    long long day = millis >= 0 ? millis / 86400000LL : -((-millis + 86399999LL) / 86400000LL);
    long long in_day = millis - day * 86400000LL;
    // Civil date from the Julian day number 2451545 + day.
    long long a = 2451545 + day + 32044;
    long long b = (4 * a + 3) / 146097;
    long long c = a - 146097 * b / 4;
    long long d = (4 * c + 3) / 1461;
    long long e = c - 1461 * d / 4;
    long long mm = (5 * e + 2) / 153;
    const long long dd = e - (153 * mm + 2) / 5 + 1;
    const long long month = mm + 3 - 12 * (mm / 10);
    const long long year = 100 * b + d - 4800 + mm / 10;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld %s %02lld %02lld:%02lld:%02lld.%03lld", year, month_names[month - 1], dd,
                  in_day / 3600000, in_day / 60000 % 60, in_day / 1000 % 60, in_day % 1000);
    return text;
}

}  // namespace toolkit
