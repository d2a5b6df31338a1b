// Aberration corrections: light time (one update, or three converged Newtonian updates) and stellar
// aberration, for reception ("LT", "CN", "+S") and transmission ("X" prefix).
#pragma once

#include <string_view>

#include "linalg.h"

namespace toolkit {

inline constexpr double speed_of_light = 299792.458;  // km/s

struct Correction {
    enum class LightTime { none, one_update, converged } light_time = LightTime::none;
    bool stellar = false;
    bool transmission = false;
    int updates() const { return light_time == LightTime::none ? 0 : light_time == LightTime::one_update ? 1 : 3; }
};

// Case-insensitive, blanks ignored; anything else is SPICE(INVALIDOPTION).
Correction parse_correction(std::string_view name);

// r turned towards the observer's direction of motion by the aberration angle (observer_velocity in km/s);
// for transmission pass the negated velocity.
Vec3 stellar_aberration(const Vec3& r, const Vec3& observer_velocity);

struct CorrectedPosition {
    Vec3 position{};
    double light_time = 0;
};

// Position of target relative to observer at et, in the frame with that id, with the correction applied.
CorrectedPosition corrected_position(int target, double et, int frame_id, const Correction& correction, int observer);

}  // namespace toolkit
