// Angle constants, as the doubles the toolkit's results are built from.
#pragma once

namespace toolkit {

inline constexpr double pi = 3.1415926535897931;
inline constexpr double two_pi = 6.2831853071795862;
inline constexpr double half_pi = 1.5707963267948966;
inline constexpr double radians_per_degree = pi / 180.0;
inline constexpr double degrees_per_radian = 180.0 / pi;

}  // namespace toolkit
