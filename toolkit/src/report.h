// The toolkit's default error report: printed on standard output, then the process ends with status 1.
#pragma once

#include <string>

#include "errors.h"

namespace toolkit {

inline constexpr const char* toolkit_version = "N0066-compatible lunar layer 1.0";

// The report's text, exactly as printed (every blank line is a single space).
std::string format_report(const Error& error);

[[noreturn]] void report_and_exit(const Error& error);

// Runs body; an Error escaping it is reported and ends the process. The interface routines wrap
// themselves in this so that no exception crosses the C boundary.
template <class Body>
void guarded(const char* routine, Body&& body) {
    try {
        Trace here(routine);
        body();
    } catch (const Error& error) {
        report_and_exit(error);
    }
}

}  // namespace toolkit
