// Signalling an error inside the toolkit layer.
//
// Every failure in the layer goes through fail(): it throws an Error carrying the short code, the long
// message and the chain of active routines. The C interface routines catch it and hand it to
// report_and_exit(), which prints the report and ends the process with status 1. Tests and fuzz
// harnesses call the layer's modules directly and catch the Error instead.
#pragma once

#include <string>
#include <vector>

namespace toolkit {

struct Error {
    std::string code;                // e.g. "SPICE(NOSUCHFILE)"
    std::string message;             // the long message, unwrapped
    std::vector<std::string> trace;  // active routines, outermost first
};

[[noreturn]] void fail(std::string code, std::string message);

// Names a routine in the traceback for as long as the object lives.
class Trace {
public:
    explicit Trace(const char* routine);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
};

}  // namespace toolkit
