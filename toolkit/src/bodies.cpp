/*
 * Translates between body names and integer codes by a linear search through one constant table. A
 * name is first brought to the table's spelling and compared with the entries; only when none
 * matches is it read as a decimal integer. known_body turns an empty result into a failure, while
 * body_label searches the same table in the other direction. Nothing is modified between calls, so
 * their order does not matter.
 */
#include "bodies.h"

#include <cctype>
#include <charconv>

#include "errors.h"

namespace toolkit {
namespace {

struct NamedBody {
    const char* name;
    int code;
};

// The first name of a code is the one reports give.
constexpr NamedBody named_bodies[] = {
    {"SOLAR SYSTEM BARYCENTER", 0}, {"SSB", 0}, {"SOLAR_SYSTEM_BARYCENTER", 0},
    {"MERCURY BARYCENTER", 1},      {"VENUS BARYCENTER", 2},    {"EARTH BARYCENTER", 3},
    {"EMB", 3},                     {"EARTH MOON BARYCENTER", 3}, {"EARTH-MOON BARYCENTER", 3},
    {"MARS BARYCENTER", 4},         {"JUPITER BARYCENTER", 5},  {"SATURN BARYCENTER", 6},
    {"URANUS BARYCENTER", 7},       {"NEPTUNE BARYCENTER", 8},  {"PLUTO BARYCENTER", 9},
    {"SUN", 10},                    {"MERCURY", 199},           {"VENUS", 299},
    {"EARTH", 399},                 {"MOON", 301},              {"MARS", 499},
    {"JUPITER", 599},               {"SATURN", 699},            {"URANUS", 799},
    {"NEPTUNE", 899},               {"PLUTO", 999},
};

// Upper case, leading and trailing blanks dropped, inner runs of blanks squeezed to one.
std::string normalized(std::string_view name) {
    std::string out;
    for (char ch : name) {
        // The cast matters: isspace and toupper are undefined for a negative char, which bytes
        // above 127 can be.
        if (std::isspace(static_cast<unsigned char>(ch))) {
            // A blank is kept only after a non-blank, so "  earth   moon " becomes "EARTH MOON "
            // here and loses its last blank below.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::optional<int> body_code(std::string_view name) {
    const std::string key = normalized(name);
    for (const auto& body : named_bodies)
        if (key == body.name) return body.code;
    int code = 0;
    const char* first = key.data();
    const char* last = key.data() + key.size();
    // from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
    if (!key.empty() && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, code);
    // The whole key must be consumed: "301" gives 301, while "301A", an empty name or a number too
    // large for int gives no code.
    if (error == std::errc() && end == last && first != last) return code;
    return std::nullopt;
}

int known_body(std::string_view name) {
    const auto code = body_code(name);
    if (!code) fail("SPICE(IDCODENOTFOUND)", "The body name '" + std::string(name) + "' is not one this layer knows.");
    return *code;
}

std::string body_label(int code) {
    for (const auto& body : named_bodies)
        if (body.code == code) return std::to_string(code) + " (" + body.name + ")";
    return std::to_string(code);
}

}  // namespace toolkit
