// The toolkit error a call raises.
#pragma once

#include <functional>
#include <string>

#include "errors.h"

// The error `call` raises, or one with the code "no error" when it returns.
inline toolkit::Error raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const toolkit::Error& error) {
        return error;
    }
    return {"no error", "", {}};
}

inline std::string error_code(const std::function<void()>& call) { return raised(call).code; }
