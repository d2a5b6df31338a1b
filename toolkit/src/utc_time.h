// UTC text -> seconds past J2000 TDB, with leap seconds and DELTET constants from the pool.
#pragma once

#include <string>
#include <string_view>

#include "pool.h"

namespace toolkit {

double utc_to_et(std::string_view text, const Pool& pool);

// "2025 JAN 07 12:01:09.184": the TDB calendar form used in error messages.
std::string tdb_calendar(double et);

}  // namespace toolkit
