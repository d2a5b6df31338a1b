// Names as the interface compares them: case-insensitive, blanks ignored.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace toolkit {

inline std::string squeezed_upper(std::string_view text) {
    std::string out;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace toolkit
