#include "errors.h"

namespace toolkit {
namespace {
// The traceback is the one piece of per-thread state the error mechanism needs.
thread_local std::vector<const char*> active_routines;
}  // namespace

Trace::Trace(const char* routine) { active_routines.push_back(routine); }
Trace::~Trace() { active_routines.pop_back(); }

void fail(std::string code, std::string message) {
    Error error{std::move(code), std::move(message), {}};
    error.trace.assign(active_routines.begin(), active_routines.end());
    throw error;
}

}  // namespace toolkit
