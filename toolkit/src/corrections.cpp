/*
 * Finds where a target appears from an observer, allowing for the travel time of light and the
 * observer's motion. A correction name is parsed into flags, which decide whether
 * corrected_position takes the plain geometric vector or iterates on light time from the
 * observer's barycentric state. Stellar aberration is applied after that iteration, still in
 * J2000. The rotation into the requested frame comes last, because its epoch can depend on the
 * light time just found.
 */
#include "corrections.h"

#include <cmath>
#include <string>

#include "errors.h"
#include "frames.h"
#include "names.h"
#include "spk.h"

namespace toolkit {

Correction parse_correction(std::string_view name) {
    const std::string key = squeezed_upper(name);
    Correction c;
    // The name is peeled from both ends: "XCN+S" loses X, then +S, and leaves CN. NONE is matched
    // before that, so "XNONE" is refused. rest views key and must not outlive it.
    std::string_view rest = key;
    if (rest == "NONE") return c;
    if (!rest.empty() && rest.front() == 'X') {
        c.transmission = true;
        rest.remove_prefix(1);
    }
    if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "+S") {
        c.stellar = true;
        rest.remove_suffix(2);
    }
    if (rest == "LT") {
        c.light_time = Correction::LightTime::one_update;
    } else if (rest == "CN") {
        c.light_time = Correction::LightTime::converged;
    } else {
        fail("SPICE(INVALIDOPTION)", "The aberration correction '" + std::string(name) +
                                         "' is not one of NONE, LT, LT+S, CN, CN+S, XLT, XLT+S, XCN, XCN+S.");
    }
    return c;
}

Vec3 stellar_aberration(const Vec3& r, const Vec3& observer_velocity) {
    const Vec3 u = unit(r);
    const Vec3 w = {observer_velocity[0] / speed_of_light, observer_velocity[1] / speed_of_light,
                    observer_velocity[2] / speed_of_light};
    const Vec3 h = cross(u, w);
    // This is v/c times the sine of the angle between motion and line of sight. At 30 km/s
    // straight across it is about 0.0001, or some 20.6 arcseconds.
    const double sine = norm(h);
    // With no sideways motion there is no rotation axis to normalise, and the direction is
    // unchanged.
    if (sine == 0.0) return r;
    const double angle = std::asin(sine);
    // r rotated about the unit axis h/|h| by the angle, right-handed.
    const Vec3 axis = unit(h);
    const double along = dot(r, axis);
    const Vec3 parallel = along * axis;
    const Vec3 perpendicular = r - parallel;
    return parallel + std::cos(angle) * perpendicular + std::sin(angle) * cross(axis, perpendicular);
}

namespace {

// Light-time corrected position of target from observer (J2000), with the light time.
CorrectedPosition light_time_position(int target, double et, const Correction& correction, const State& observer) {
    // Received light left the target before et, so its epoch is et - lt; transmitted light arrives
    // at et + lt.
    const double direction = correction.transmission ? 1.0 : -1.0;
    Vec3 r = barycentric_position(target, et) - observer.position;
    double lt = norm(r) / speed_of_light;
    // Only the target moves to the new epoch; the observer stays at et throughout. The first light
    // time comes from the target's position at et.
    for (int update = 0; update < correction.updates(); ++update) {
        const double epoch = et + direction * lt;
        r = barycentric_position(target, epoch) - observer.position;
        lt = norm(r) / speed_of_light;
    }
    if (correction.stellar) {
        const Vec3 v = correction.transmission ? -observer.velocity : observer.velocity;
        // The light time is left alone, since the aberration is a rotation and keeps the length of
        // r.
        r = stellar_aberration(r, v);
    }
    return {r, lt};
}

}  // namespace

CorrectedPosition corrected_position(int target, double et, int frame_id, const Correction& correction, int observer) {
    Trace here("corrected_position");
    CorrectedPosition out;
    State observer_state;
    // observer_state is filled only in the other branch. The later use for the frame centre is
    // guarded by the same condition, and the two must stay in step.
    if (correction.light_time == Correction::LightTime::none) {
        out.position = geometric_position(target, et, observer);
        out.light_time = norm(out.position) / speed_of_light;
    } else {
        observer_state = barycentric_state(observer, et);
        out = light_time_position(target, et, correction, observer_state);
    }
    if (frame_id == j2000_frame) return out;

    // A non-inertial frame is taken at the epoch its centre has as seen by the observer.
    const int centre = frame_with_id(frame_id).centre;
    double frame_epoch = et;
    if (correction.light_time != Correction::LightTime::none && centre != observer) {
        const double direction = correction.transmission ? 1.0 : -1.0;
        double lt = out.light_time;
        // When the centre is the target, its light time is already known; otherwise it needs its
        // own iteration. Stellar aberration is switched off for that, as it cannot alter a light
        // time.
        if (centre != target) {
            Correction plain = correction;
            plain.stellar = false;
            lt = light_time_position(centre, et, plain, observer_state).light_time;
        }
        frame_epoch = et + direction * lt;
    }
    out.position = mxv(rotation(j2000_frame, frame_id, frame_epoch), out.position);
    return out;
}

}  // namespace toolkit
