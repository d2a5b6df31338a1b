/*
 * Turns an Error into a report of fixed layout, prints it and ends the process. The text is built
 * in full before any of it is written: the short code with its explanation if there is one, the
 * message wrapped at spaces, and the call trace joined with arrows and wrapped at those arrows.
 */
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace toolkit {
namespace {

constexpr std::size_t line_width = 80;

// Fixed explanations that some short codes carry on their own line of the report.
const std::map<std::string, std::string>& explanations() {
    static const std::map<std::string, std::string> table = {
        {"SPICE(KERNELVARNOTFOUND)", "The variable was not found in the kernel pool."},
        {"SPICE(NUMBEREXPECTED)", "A kernel value was expected to be a number."},
        {"SPICE(INVALIDOPTION)", "An invalid option value was supplied."},
        {"SPICE(UNITSNOTREC)", "The input or output units were not recognised."},
    };
    return table;
}

// Greedy word wrap; words longer than a line stand on a line of their own.
std::string wrap(const std::string& text, const std::string& separator, const std::string& continuation) {
    std::string out;
    std::string line;
    std::size_t start = 0;
    // With <= a text ending in a separator still yields one last, empty word.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + separator.size();
        // Only with the space separator are empty words dropped, so runs of spaces in a message
        // collapse to one.
        if (word.empty() && separator == " ") {
            if (end == text.size()) break;
            continue;
        }
        if (line.empty()) {
            line = word;
        } else if (line.size() + separator.size() + word.size() <= line_width) {
            // The joined line may reach the width exactly: 75 characters, a space and a word of 4
            // make 80 and fit, while a word of 5 starts a new line.
            line += separator + word;
        } else {
            out += line + "\n";
            // The separator at the break is replaced by the continuation mark, so a wrapped trace
            // goes on with an arrow at the start of its next line.
            line = continuation + word;
        }
        if (end == text.size()) break;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace

std::string format_report(const Error& error) {
    const std::string blank = " \n";
    const std::string rule = std::string(line_width, '=') + "\n";
    std::ostringstream out;
    out << blank << rule << blank;
    out << "Toolkit version: " << toolkit_version << "\n" << blank;
    out << error.code << " --";
    // A code without an entry leaves the line ending in the two dashes.
    if (auto it = explanations().find(error.code); it != explanations().end()) out << " " << it->second;
    out << "\n" << blank;
    out << wrap(error.message, " ", "") << blank;
    out << "A traceback follows.  The name of the highest level module is first.\n";
    out << wrap(join(error.trace, " --> "), " --> ", "--> ") << blank;
    out << "This layer's error handling is not configurable: the first error prints this\n"
           "report on standard output and ends the process with exit status 1. No later call\n"
           "runs and no error status is kept for the caller to test. Set the kernel list and\n"
           "the kernel files right, then run again.\n";
    out << blank << rule;
    return out.str();
}

void report_and_exit(const Error& error) {
    const std::string text = format_report(error);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // std::exit runs static destructors and exit handlers but does not unwind the stack, so
    // destructors of the callers' locals do not run.
    std::exit(1);
}

}  // namespace toolkit
