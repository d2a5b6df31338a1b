/*
 * Converts rectangular vectors to range, right ascension and declination, and latitudinal
 * coordinates to rectangular ones, without shared state.
 */
#include "small_routines.h"

#include <cmath>

namespace toolkit {

RaDec rectangular_to_radec(const Vec3& v) {
    const double m = std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
    // A zero vector returns all zeros before the division by m.
    if (m == 0.0) return {};
    const double x = v[0] / m, y = v[1] / m, z = v[2] / m;
    RaDec out;
    out.range = m * std::sqrt(x * x + y * y + z * z);
    // On the z axis atan2 could give pi for a negative zero x, so zero is set outright.
    out.ra = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
    if (out.ra < 0.0) out.ra += two_pi;
    out.dec = std::atan2(z, std::sqrt(x * x + y * y));
    return out;
}

Vec3 latitudinal_to_rectangular(double radius, double longitude, double latitude) {
    return {radius * std::cos(longitude) * std::cos(latitude), radius * std::sin(longitude) * std::cos(latitude),
            radius * std::sin(latitude)};
}

}  // namespace toolkit
