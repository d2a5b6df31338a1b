#include "illumination.h"

#include <cmath>
#include <string>

#include "bodies.h"
#include "constants.h"
#include "corrections.h"
#include "epoch_memo.h"
#include "errors.h"
#include "frames.h"
#include "kernel_state.h"
#include "names.h"
#include "spk.h"

namespace toolkit {
namespace {

constexpr int sun = 10;

// The arguments of the last call as resolved, reused while the kernels and the names stay the same.
struct Resolved {
    std::uint64_t version = ~std::uint64_t{0};
    std::string method, target, fixed_frame, correction, observer;
    int target_code = 0, observer_code = 0;
    const std::vector<FrameLink>* chain = nullptr;
    Correction light;
    bool have_radii = false;
    Vec3 squared_radii{};
    // What the calls evaluate, by exact epoch: the observer's state at the epoch asked for; in the
    // light-time searches, the body's position and orientation, the point's motion with the body at the
    // target epoch and the Sun's position.
    EpochMemo<State, 4> observer_states;
    struct BodyAt {
        Vec3 position{};
        Mat3 rotation{};
    };
    struct BodyStateAt {
        State state;
        RotationState turn;
    };
    EpochMemo<BodyAt> body;
    EpochMemo<BodyStateAt> body_state;
    EpochMemo<Vec3> sun_position;
};

void resolve(Resolved& r, const IlluminationRequest& q) {
    r = Resolved{};
    const std::string method = squeezed_upper(q.method);
    if (method != "ELLIPSOID") {
        if (method.find("DSK") != std::string::npos)
            fail("SPICE(NOTSUPPORTED)", "The method '" + std::string(q.method) + "' needs shape models this layer does not read; use \"Ellipsoid\".");
        Trace parsing("parse_method");
        fail("SPICE(BADMETHODSYNTAX)", "The method '" + std::string(q.method) + "' names no shape: it should be \"Ellipsoid\".");
    }
    r.target_code = known_body(q.target);
    r.observer_code = known_body(q.observer);
    if (r.target_code == r.observer_code)
        fail("SPICE(BODIESNOTDISTINCT)", "The target and the observer are both " + body_label(r.target_code) + ".");
    const Frame& frame = frame_named(q.fixed_frame);
    if (frame.centre != r.target_code)
        fail("SPICE(INVALIDFRAME)", "The frame " + frame.name + " is centred on body " + std::to_string(frame.centre) +
                                        ", not on the target " + body_label(r.target_code) + ".");
    r.chain = &chain_from_j2000(frame.id);
    r.light = parse_correction(q.correction);
    if (r.light.transmission)
        fail("SPICE(INVALIDOPTION)", "The correction '" + std::string(q.correction) +
                                         "' is for transmission; illumination angles take reception corrections only.");
    r.method = q.method, r.target = q.target, r.fixed_frame = q.fixed_frame;
    r.correction = q.correction, r.observer = q.observer;
    r.version = kernel_state().version();
}

Resolved& resolved_for(const IlluminationRequest& q) {
    static Resolved last;
    if (last.version != kernel_state().version() || q.method != last.method || q.target != last.target ||
        q.fixed_frame != last.fixed_frame || q.correction != last.correction || q.observer != last.observer)
        resolve(last, q);
    return last;
}

// a^2, b^2, c^2 of the target's reference ellipsoid, read once.
const Vec3& squared_radii(Resolved& r) {
    if (r.have_radii) return r.squared_radii;
    Trace here("body_radii");
    const std::string name = "BODY" + std::to_string(r.target_code) + "_RADII";
    const auto* radii = kernel_state().pool.numbers(name);
    if (!radii) fail("SPICE(KERNELVARNOTFOUND)", "The variable " + name + " is not in the kernel pool: load a text PCK "
                                                 "that gives the radii of " + body_label(r.target_code) + ".");
    if (radii->size() != 3 || !((*radii)[0] > 0 && (*radii)[1] > 0 && (*radii)[2] > 0)) {
        std::string values;
        for (double v : *radii) values += " " + std::to_string(v);
        fail("SPICE(BADAXISLENGTH)", "The variable " + name + " must hold three positive radii; it holds" + values + ".");
    }
    for (int i = 0; i < 3; ++i) r.squared_radii[i] = (*radii)[i] * (*radii)[i];
    r.have_radii = true;
    return r.squared_radii;
}

const State& observer_state(Resolved& r, double et) {
    return r.observer_states.at(et, [&](double epoch) { return barycentric_state(r.observer_code, epoch); });
}

// Fixed-point light time with the early stop: after an update, stop once it changes by at most
// 1e-17 |et|. `position(t)` is the far end's barycentric position at t. An update that would land on the
// epoch just evaluated would give the same light time again, so the search stops there without it:
// light times a few tenths of a microsecond apart give one and the same epoch double.
template <class Position>
double converge_light_time(const Correction& c, double et, const Vec3& near_end, Position&& position, Vec3& r) {
    r = position(et) - near_end;
    double lt = norm(r) / speed_of_light;
    double evaluated = et;
    for (int update = 0; update < c.updates(); ++update) {
        const double epoch = et - lt;
        if (epoch == evaluated) break;
        evaluated = epoch;
        r = position(epoch) - near_end;
        const double next = norm(r) / speed_of_light;
        const bool settled = std::fabs(next - lt) <= 1e-17 * std::fabs(et);
        lt = next;
        if (settled) break;
    }
    return lt;
}

// The angle between unit vectors (or zero vectors, which give 0).
double separation_of_units(const Vec3& u, const Vec3& v) {
    if ((u[0] == 0 && u[1] == 0 && u[2] == 0) || (v[0] == 0 && v[1] == 0 && v[2] == 0)) return 0.0;
    const double d = dot(u, v);
    if (d > 0) return 2.0 * std::asin(0.5 * norm(u - v));
    if (d < 0) return pi - 2.0 * std::asin(0.5 * norm(u + v));
    return half_pi;
}

const Resolved::BodyAt& body_at(Resolved& r, double t) {
    return r.body.at(t, [&](double epoch) {
        return Resolved::BodyAt{barycentric_position(r.target_code, epoch), rotation_from_j2000(*r.chain, epoch)};
    });
}

const Resolved::BodyStateAt& body_state_at(Resolved& r, double t) {
    return r.body_state.at(t, [&](double epoch) {
        return Resolved::BodyStateAt{barycentric_state(r.target_code, epoch), rotation_state_from_j2000(*r.chain, epoch)};
    });
}

// Observer -> point (J2000) with the correction's light time and aberration; lt is the light time.
Vec3 observer_to_point(Resolved& r, double et, const Vec3& spoint, double& lt) {
    if (r.light.light_time == Correction::LightTime::none) {
        // Geometric vectors come from the chained states, which keep the bits the barycentric sums lose.
        lt = 0.0;
        return geometric_position(r.target_code, et, r.observer_code) + mtxv(rotation_from_j2000(*r.chain, et), spoint);
    }
    // The point's barycentric position, held fixed in the body frame, at epoch t.
    auto point_at = [&](double t) {
        const auto& body = body_at(r, t);
        return body.position + mtxv(body.rotation, spoint);
    };
    Vec3 to_point;
    lt = converge_light_time(r.light, et, observer_state(r, et).position, point_at, to_point);
    if (r.light.stellar) to_point = stellar_aberration(to_point, observer_state(r, et).velocity);
    return to_point;
}

// Point -> Sun (J2000) with the point as the observer at t0, moving with the body and its rotation.
Vec3 point_to_sun(Resolved& r, double t0, const Vec3& spoint, const RotationState& turn) {
    if (r.light.light_time == Correction::LightTime::none)
        return geometric_position(sun, t0, r.target_code) - mtxv(turn.rotation, spoint);
    const State& body = body_state_at(r, t0).state;
    const State point{body.position + mtxv(turn.rotation, spoint), body.velocity + mtxv(turn.rate, spoint)};
    auto sun_at = [&](double t) {
        return r.sun_position.at(t, [](double epoch) { return barycentric_position(sun, epoch); });
    };
    Vec3 to_sun;
    converge_light_time(r.light, t0, point.position, sun_at, to_sun);
    if (r.light.stellar) to_sun = stellar_aberration(to_sun, point.velocity);
    return to_sun;
}

}  // namespace

double separation_angle(const Vec3& a, const Vec3& b) { return separation_of_units(unit(a), unit(b)); }

Illumination illumination(const IlluminationRequest& q) {
    Trace here("illumination");
    Resolved& r = resolved_for(q);
    const Vec3& spoint = q.surface_point;

    Illumination out;
    double lt = 0.0;
    const Vec3 to_point = observer_to_point(r, q.et, spoint, lt);
    out.target_epoch = q.et - lt;
    const RotationState& turn = body_state_at(r, out.target_epoch).turn;
    const Vec3 to_sun = point_to_sun(r, out.target_epoch, spoint, turn);

    // Both directions in the body frame at the target epoch.
    out.surface_vector = mxv(turn.rotation, to_point);
    const Vec3 sun_direction = mxv(turn.rotation, to_sun);
    // The outward normal of the ellipsoid through the point: the gradient (x/a^2, y/b^2, z/c^2).
    const Vec3& k = squared_radii(r);
    const Vec3 normal = unit(Vec3{spoint[0] / k[0], spoint[1] / k[1], spoint[2] / k[2]});
    // The angles take unit vectors of their inputs (the normal too, already of unit length, as the toolkit
    // does), each made once for the two angles it takes part in.
    const Vec3 sun_unit = unit(sun_direction), observer_unit = unit(-out.surface_vector), normal_unit = unit(normal);
    out.phase = separation_of_units(sun_unit, observer_unit);
    out.incidence = separation_of_units(normal_unit, sun_unit);
    out.emission = separation_of_units(normal_unit, observer_unit);
    return out;
}

}  // namespace toolkit
