// Body names <-> integer codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// Case-insensitive, blanks squeezed; a plain integer string is taken as the code.
std::optional<int> body_code(std::string_view name);

// The same, failing with SPICE(IDCODENOTFOUND) for a name this layer does not know.
int known_body(std::string_view name);

// "301 (MOON)", or just the number for a body without a name.
std::string body_label(int code);

}  // namespace toolkit
