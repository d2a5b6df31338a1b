/*
 * Turns the path variables of a kernel list into finished file names. Continued elements are
 * joined first, then symbols are replaced, and trailing blanks are cut last. The pool is only
 * read, and the result is an independent copy that survives later pool changes.
 */
#include "meta_kernel.h"

#include <array>

#include "errors.h"

namespace toolkit {
namespace {

std::string without_trailing_blanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Scans left to right, copying ordinary characters and replacing symbols found after a '$'.
// Inserted values are not scanned again, so a '$' inside a value stays literal. symbols and values
// must have equal length, since one index serves both.
std::string substitute(const std::string& name, const std::vector<std::string>& symbols,
                       const std::vector<std::string>& values) {
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] != '$') {
            out += name[i++];
            continue;
        }
        // symbols.size() stands for "no match yet". With symbols A and AB, "$ABC" takes AB and
        // leaves the C. Of two equal symbols the first wins, because a replacement must be
        // strictly longer.
        std::size_t best = symbols.size();
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            const std::string& symbol = symbols[k];
            if (!symbol.empty() && name.compare(i + 1, symbol.size(), symbol) == 0 &&
                (best == symbols.size() || symbol.size() > symbols[best].size()))
                best = k;
        }
        if (best == symbols.size()) {
            out += name[i++];
        } else {
            out += values[best];
            // Skips the '$' as well as the symbol.
            i += 1 + symbols[best].size();
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> join_continued(const std::vector<std::string>& elements) {
    std::vector<std::string> joined;
    std::string name;
    bool continuing = false;
    for (const std::string& element : elements) {
        // Blanks after the '+' are dropped so that it can be recognised, but blanks before it
        // belong to the name. "data/+  " followed by "a.bsp" gives "data/a.bsp".
        std::string text = without_trailing_blanks(element);
        continuing = !text.empty() && text.back() == '+';
        if (continuing) text.pop_back();
        name += text;
        if (!continuing) {
            joined.push_back(std::move(name));
            name.clear();
        }
    }
    // A '+' on the last element has nothing to continue into; the text gathered so far is still
    // kept as a name.
    if (continuing) joined.push_back(std::move(name));
    return joined;
}

std::vector<std::string> listed_kernels(const Pool& pool, const std::string& meta_file) {
    const std::vector<std::string>* listed = pool.texts("KERNELS_TO_LOAD");
    if (!listed) return {};
    const std::vector<std::string> none;
    const std::vector<std::string>* symbol_list = pool.texts("PATH_SYMBOLS");
    const std::vector<std::string>& symbols = symbol_list ? *symbol_list : none;
    const std::vector<std::string>* value_list = pool.texts("PATH_VALUES");
    // Values are joined before the counts are compared, so a value split over two elements still
    // pairs with one symbol. Symbols are taken as they stand.
    const std::vector<std::string> values = join_continued(value_list ? *value_list : none);
    if (symbols.size() != values.size())
        fail("SPICE(PATHMISMATCH)", "The kernel list " + meta_file + " gives " + std::to_string(symbols.size()) +
                                        " PATH_SYMBOLS but " + std::to_string(values.size()) +
                                        " PATH_VALUES; the two lists must pair up one to one.");
    std::vector<std::string> files;
    for (const std::string& name : join_continued(*listed))
        files.push_back(without_trailing_blanks(substitute(name, symbols, values)));
    return files;
}

std::string ordinal_word(std::size_t n) {
    static constexpr std::array<const char*, 20> small = {
        "zeroth",     "first",      "second",    "third",      "fourth",     "fifth",     "sixth",
        "seventh",    "eighth",     "ninth",     "tenth",      "eleventh",   "twelfth",   "thirteenth",
        "fourteenth", "fifteenth",  "sixteenth", "seventeenth", "eighteenth", "nineteenth"};
    static constexpr std::array<const char*, 10> tens = {"", "", "twenty", "thirty", "forty",
                                                         "fifty", "sixty", "seventy", "eighty", "ninety"};
    static constexpr std::array<const char*, 10> tens_ordinal = {"", "", "twentieth", "thirtieth", "fortieth",
                                                                 "fiftieth", "sixtieth", "seventieth", "eightieth",
                                                                 "ninetieth"};
    if (n < small.size()) return small[n];
    // Only the last part takes the ordinal form: 40 gives "fortieth", 42 gives "forty-second".
    if (n < 100) return n % 10 == 0 ? tens_ordinal[n / 10] : std::string(tens[n / 10]) + "-" + small[n % 10];
    const std::size_t last_two = n % 100;
    // From 100 on the result is digits with a suffix. The tens digit is tested first because 11,
    // 12 and 13 take "th": 111 gives "111th", but 121 gives "121st".
    const char* suffix = (last_two / 10 == 1) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

}  // namespace toolkit
