// Coordinate conversions and the degree/radian factors, in the toolkit's operation order.
#pragma once

#include "constants.h"
#include "linalg.h"

namespace toolkit {

struct RaDec {
    double range = 0, ra = 0, dec = 0;
};

// Range, right ascension in [0, 2 pi] and declination, from the vector scaled by its largest component.
RaDec rectangular_to_radec(const Vec3& v);

// x = (r cos lon) cos lat, y = (r sin lon) cos lat, z = r sin lat, evaluated left to right.
Vec3 latitudinal_to_rectangular(double radius, double longitude, double latitude);

}  // namespace toolkit
