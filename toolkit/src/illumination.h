// Illumination angles at a surface point of a body with an ellipsoidal reference shape.
#pragma once

#include <string_view>

#include "linalg.h"

namespace toolkit {

struct Illumination {
    double target_epoch = 0;   // epoch at the surface point (TDB s past J2000)
    Vec3 surface_vector{};     // observer -> point, body-fixed frame at target_epoch (km)
    double phase = 0, incidence = 0, emission = 0;  // rad, 0..pi
};

struct IlluminationRequest {
    std::string_view method, target, fixed_frame, correction, observer;
    double et = 0;
    Vec3 surface_point{};  // body-fixed, km; used as given, need not lie on the ellipsoid
};

Illumination illumination(const IlluminationRequest& request);

// The angle between two vectors, 0..pi, by the half-chord form that stays accurate near 0 and pi.
double separation_angle(const Vec3& a, const Vec3& b);

}  // namespace toolkit
