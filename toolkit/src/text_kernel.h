// The text kernel language: comment and data blocks, `NAME = values` and `NAME += values`, numbers,
// quoted strings and @-dates.
//
// Comment runs until a line that is exactly `\begindata`, data until a line that is exactly `\begintext`,
// alternating. Only the first 132 characters of a line count; TAB is a blank. A value is a scalar, several
// scalars on one line, or a `( ... )` list that may span lines; elements are separated by blanks or
// commas and the rest of the line after `)` is ignored. Names are case-sensitive, at most 32 characters.
// Strings are single-quoted ('' is a quote) and kept to 80 characters. `@date` is stored as seconds past
// 2000-01-01 12:00:00 counted in plain 86400-second days.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pool.h"

namespace toolkit {

struct Assignment {
    std::string name;
    PoolValue value;
    bool append = false;  // `+=`
    int line = 0;         // 1-based line of the name
};

// The assignments of the data blocks, in file order. `file` names the kernel in error messages.
std::vector<Assignment> parse_text_kernel(std::string_view text, const std::string& file);

// Reads and parses the file (its name as given, relative to the working directory).
std::vector<Assignment> read_text_kernel(const std::string& path);

// Applies the assignments in order, all or none: an append that does not match the type of the
// variable is SPICE(TYPEMISMATCH), naming the file and line, before anything is changed.
void apply_text_kernel(const std::vector<Assignment>& assignments, const std::string& file, Pool& pool);

}  // namespace toolkit
