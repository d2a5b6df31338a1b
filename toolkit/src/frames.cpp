/*
 * Turns the frame definitions in the kernel pool into rotation matrices at a given epoch. A name
 * leads to an id, the id to a definition, and the definitions are followed from frame to parent
 * until J2000, which gives a list of links that either hold a constant matrix or ask for a PCK
 * orientation. Names, definitions and chains are kept in one static cache, emptied when the kernel
 * version changes, so a returned reference lasts only until the first lookup after such a change.
 * Epochs enter only when a rotation is asked for: the links are then multiplied together, with PCK
 * angles fetched for that epoch.
 */
#include "frames.h"

#include <cmath>
#include <map>

#include "bodies.h"
#include "constants.h"
#include "errors.h"
#include "kernel_state.h"
#include "names.h"
#include "pck.h"
#include "utc_time.h"

namespace toolkit {
namespace {

constexpr int longest_chain = 64;  // guards against frames kernels whose frames name each other in a loop

// Everything resolved from the pool since the kernels last changed.
struct FrameCache {
    // All ones, so the first cache() call rebuilds unless the kernel state carries this very
    // number.
    std::uint64_t version = ~std::uint64_t{0};
    std::map<std::string, int, std::less<>> ids_by_name;
    // A std::map leaves its elements in place when others are inserted. The functions below rely
    // on this: they hold a reference to one frame or chain while looking up the next.
    std::map<int, Frame> frames;
    std::map<int, std::vector<FrameLink>> chains;
};

// Every lookup enters through here, so a version change is noticed before any old entry is used.
// The reset destroys the frames and chains handed out earlier; a caller that keeps a chain must
// compare versions itself and fetch it again.
FrameCache& cache() {
    static FrameCache frames;
    if (frames.version != kernel_state().version()) {
        frames = FrameCache{};
        frames.version = kernel_state().version();
    }
    return frames;
}

const Pool& pool() { return kernel_state().pool; }

// A TKFRAME_ variable may be keyed by the frame's id or by its name; the id form wins when both
// exist. Null means that neither is in the pool.
const std::vector<double>* numbers_of(int id, const std::string& name, const char* key) {
    if (const auto* v = pool().numbers("TKFRAME_" + std::to_string(id) + "_" + key)) return v;
    return pool().numbers("TKFRAME_" + name + "_" + key);
}

const std::vector<std::string>* texts_of(int id, const std::string& name, const char* key) {
    if (const auto* v = pool().texts("TKFRAME_" + std::to_string(id) + "_" + key)) return v;
    return pool().texts("TKFRAME_" + name + "_" + key);
}

// Takes the first value only. The range test is negated so that a NaN, which fails every
// comparison, is rejected too, and it runs before the cast because converting an out-of-range
// double to int is undefined.
int integer_value(const std::vector<double>& values, const std::string& what) {
    const double v = values.at(0);
    if (!(std::fabs(v) < 2147483647.0) || v != std::floor(v))
        fail("SPICE(INVALIDFRAMEDEF)", "The value of " + what + " is not an integer.");
    return static_cast<int>(v);
}

[[noreturn]] void incomplete(const Frame& frame, const std::string& variable) {
    fail("SPICE(INCOMPLETEFRAME)", "The definition of the frame " + frame.name + " (" + std::to_string(frame.id) +
                                       ") is incomplete: the kernel pool holds no " + variable + ".");
}

// Builds a frame from its FRAME_<id>_ variables. Class, class id and centre are required and their
// absence fails; a missing name is replaced by the id in digits, so that later messages still have
// something to print.
Frame read_frame(int id) {
    Frame frame;
    frame.id = id;
    const std::string prefix = "FRAME_" + std::to_string(id) + "_";
    const auto* name = pool().texts(prefix + "NAME");
    frame.name = name && !name->empty() ? squeezed_upper((*name)[0]) : std::to_string(id);
    const auto* kind = pool().numbers(prefix + "CLASS");
    if (!kind) incomplete(frame, prefix + "CLASS");
    const int k = integer_value(*kind, prefix + "CLASS");
    // Checked before the cast, so FrameClass only ever receives one of its five named values here.
    if (k < 1 || k > 5) fail("SPICE(INVALIDFRAMEDEF)", "The frame " + frame.name + " has an unknown class " + std::to_string(k) + ".");
    frame.kind = static_cast<FrameClass>(k);
    const auto* class_id = pool().numbers(prefix + "CLASS_ID");
    if (!class_id) incomplete(frame, prefix + "CLASS_ID");
    frame.class_id = integer_value(*class_id, prefix + "CLASS_ID");
    // The centre may be given as a number or as a body name. The number is tried first, and a name
    // must translate to a known body code.
    if (const auto* centre = pool().numbers(prefix + "CENTER")) {
        frame.centre = integer_value(*centre, prefix + "CENTER");
    } else if (const auto* centre_name = pool().texts(prefix + "CENTER"); centre_name && !centre_name->empty()) {
        const auto code = body_code((*centre_name)[0]);
        if (!code) fail("SPICE(IDCODENOTFOUND)", "The centre '" + (*centre_name)[0] + "' of the frame " + frame.name + " is not a known body.");
        frame.centre = *code;
    } else {
        incomplete(frame, prefix + "CENTER");
    }
    return frame;
}

// Radians in one of the given unit. The last three divide the circle by time: an hour is pi/12, or
// 15 degrees, so 6 HOURANGLE comes to pi/2.
double angle_unit(const std::string& unit) {
    const std::string u = squeezed_upper(unit);
    if (u == "RADIANS") return 1.0;
    if (u == "DEGREES") return pi / 180.0;
    if (u == "ARCMINUTES") return pi / (180.0 * 60.0);
    if (u == "ARCSECONDS") return pi / (180.0 * 3600.0);
    if (u == "HOURANGLE") return pi / 12.0;
    if (u == "MINUTEANGLE") return pi / (12.0 * 60.0);
    if (u == "SECONDANGLE") return pi / (12.0 * 3600.0);
    fail("SPICE(UNITSNOTREC)", "The angle unit '" + unit + "' is not one this layer knows.");
}

// RELATIVE -> TK for a fixed-offset frame.
Mat3 tk_rotation(const Frame& frame) {
    Trace here("tk_rotation");
    const auto* spec = texts_of(frame.id, frame.name, "SPEC");
    if (!spec || spec->empty()) incomplete(frame, "TKFRAME_" + std::to_string(frame.id) + "_SPEC");
    const std::string kind = squeezed_upper((*spec)[0]);
    // The only branch that returns its matrix untransposed; the other two first build TK ->
    // RELATIVE and then turn it round.
    if (kind == "MATRIX") {
        const auto* m = numbers_of(frame.id, frame.name, "MATRIX");
        if (!m || m->size() != 9) incomplete(frame, "nine-element TKFRAME_" + std::to_string(frame.id) + "_MATRIX");
        // Read row by row, the nine numbers are RELATIVE -> TK.
        return {Vec3{(*m)[0], (*m)[1], (*m)[2]}, Vec3{(*m)[3], (*m)[4], (*m)[5]}, Vec3{(*m)[6], (*m)[7], (*m)[8]}};
    }
    if (kind == "ANGLES") {
        const auto* angles = numbers_of(frame.id, frame.name, "ANGLES");
        const auto* axes = numbers_of(frame.id, frame.name, "AXES");
        const auto* units = texts_of(frame.id, frame.name, "UNITS");
        if (!angles || angles->size() != 3) incomplete(frame, "three-element TKFRAME_" + std::to_string(frame.id) + "_ANGLES");
        if (!axes || axes->size() != 3) incomplete(frame, "three-element TKFRAME_" + std::to_string(frame.id) + "_AXES");
        if (!units || units->empty()) incomplete(frame, "TKFRAME_" + std::to_string(frame.id) + "_UNITS");
        // The first unit applies to all three angles; further entries in UNITS are not read.
        const double factor = angle_unit((*units)[0]);
        int axis[3];
        for (int i = 0; i < 3; ++i) {
            axis[i] = static_cast<int>((*axes)[i]);
            // Comparing the truncated axis with the number read catches fractions: 2.5 truncates
            // to 2, which is in range but differs from 2.5.
            if (axis[i] < 1 || axis[i] > 3 || (*axes)[i] != axis[i])
                fail("SPICE(BADAXISNUMBERS)", "The axes of the frame " + frame.name + " must each be 1, 2 or 3.");
        }
        // TK -> RELATIVE = [a1]i1 [a2]i2 [a3]i3.
        const Mat3 tk_to_relative = mxm(mxm(frame_rotation((*angles)[0] * factor, axis[0]),
                                            frame_rotation((*angles)[1] * factor, axis[1])),
                                        frame_rotation((*angles)[2] * factor, axis[2]));
        // The inverse of a rotation is its transpose, which gives the RELATIVE -> TK direction
        // that links store.
        return transpose(tk_to_relative);
    }
    if (kind == "QUATERNION") {
        const auto* q = numbers_of(frame.id, frame.name, "Q");
        if (!q || q->size() != 4) incomplete(frame, "four-element TKFRAME_" + std::to_string(frame.id) + "_Q");
        // The scalar part comes first. The four numbers are used as read, and the formula yields a
        // rotation only for a unit quaternion. For (0.7071, 0, 0, 0.7071) the first column becomes
        // about (0, 1, 0): the TK x axis lies along the RELATIVE y axis, a quarter turn about z.
        const double q0 = (*q)[0], q1 = (*q)[1], q2 = (*q)[2], q3 = (*q)[3];
        const Mat3 tk_to_relative = {
            Vec3{1 - 2 * (q2 * q2 + q3 * q3), 2 * (q1 * q2 - q0 * q3), 2 * (q1 * q3 + q0 * q2)},
            Vec3{2 * (q1 * q2 + q0 * q3), 1 - 2 * (q1 * q1 + q3 * q3), 2 * (q2 * q3 - q0 * q1)},
            Vec3{2 * (q1 * q3 - q0 * q2), 2 * (q2 * q3 + q0 * q1), 1 - 2 * (q1 * q1 + q2 * q2)}};
        return transpose(tk_to_relative);
    }
    fail("SPICE(NOTSUPPORTED)", "The frame " + frame.name + " has the offset kind '" + (*spec)[0] +
                                    "'; this layer reads MATRIX, ANGLES and QUATERNION.");
}

int tk_parent(const Frame& frame) {
    const auto* relative = texts_of(frame.id, frame.name, "RELATIVE");
    if (!relative || relative->empty()) incomplete(frame, "TKFRAME_" + std::to_string(frame.id) + "_RELATIVE");
    return frame_named((*relative)[0]).id;
}

// Walks from the frame up to J2000, collecting one link per step. J2000 itself gives an empty
// chain.
std::vector<FrameLink> resolve_chain(int frame_id) {
    std::vector<FrameLink> links;  // frame first, then its parent ...
    int id = frame_id;
    for (int steps = 0; id != j2000_frame; ++steps) {
        // Tested before the next step is taken, so 64 steps that end at J2000 pass and a 65th
        // fails. Frames that name each other as parents end here instead of looping forever.
        if (steps >= longest_chain)
            fail("SPICE(TOOMANYHOPS)", "The frame " + frame_with_id(frame_id).name + " does not lead to J2000 within " +
                                           std::to_string(longest_chain) + " steps.");
        // Still valid after tk_parent() below adds the parent to the cache, since map insertion
        // moves nothing.
        const Frame& frame = frame_with_id(id);
        FrameLink link;
        link.frame_id = id;
        switch (frame.kind) {
            case FrameClass::tk:
                link.parent_to_frame = tk_rotation(frame);
                id = tk_parent(frame);
                break;
            case FrameClass::pck:
                link.from_pck = true;
                link.pck_class_id = frame.class_id;
                // Because a PCK link ends the walk, it can only stand first in the returned chain,
                // with constant links after it.
                id = j2000_frame;  // the binary PCK segments here are all relative to J2000
                break;
            default:
                fail("SPICE(NOTSUPPORTED)", "The frame " + frame.name + " is of a class this layer does not evaluate "
                                            "(it reads inertial J2000, PCK and fixed-offset frames).");
        }
        // An identity offset changes no bit of the product, so it need not be multiplied in at all.
        if (link.from_pck || link.parent_to_frame != identity()) links.push_back(link);
    }
    // Collected from the frame upwards, returned from J2000 downwards, the order in which the
    // rotation functions multiply.
    return {links.rbegin(), links.rend()};
}

// Turns missing coverage into an error, so callers always get usable angles. The reference frame
// is checked here, at evaluation, because resolve_chain() has already ended the chain at J2000
// without looking at the segment.
EulerAngles pck_angles(const FrameLink& link, double et, bool with_rates) {
    EulerAngles e;
    if (!pck_euler_angles(link.pck_class_id, et, e, with_rates))
        fail("SPICE(FRAMEDATANOTFOUND)",
             "No loaded binary PCK holds the orientation of the body-fixed frame " + frame_with_id(link.frame_id).name +
                 " at the epoch " + tdb_calendar(et) + " TDB. The binary PCK may not cover that epoch, "
                 "or no binary PCK for that frame is loaded.");
    if (e.reference_frame != j2000_frame)
        fail("SPICE(NOTSUPPORTED)", "The orientation of the frame " + frame_with_id(link.frame_id).name +
                                        " is given relative to frame " + std::to_string(e.reference_frame) +
                                        "; this layer reads orientation relative to J2000 only.");
    return e;
}

// Rotation from the chain's root down to the end of `links`, starting at link `first`.
Mat3 chain_rotation(const std::vector<FrameLink>& links, std::size_t first, double et) {
    // Returned unchanged when there are no links from `first` on. Otherwise the first link
    // replaces it, which saves a product with the identity.
    Mat3 m = identity();
    bool started = false;
    for (std::size_t i = first; i < links.size(); ++i) {
        const Mat3 step = links[i].from_pck ? pck_rotation(pck_angles(links[i], et, false)) : links[i].parent_to_frame;
        m = started ? mxm(step, m) : step;
        started = true;
    }
    return m;
}

}  // namespace

// J2000 is built in and never read from the pool. If read_frame() fails, nothing is stored and the
// next request tries again.
const Frame& frame_with_id(int id) {
    auto& frames = cache();
    if (auto it = frames.frames.find(id); it != frames.frames.end()) return it->second;
    Frame frame = id == j2000_frame ? Frame{j2000_frame, "J2000", FrameClass::inertial, j2000_frame, 0} : read_frame(id);
    return frames.frames.emplace(id, std::move(frame)).first->second;
}

const Frame& frame_named(std::string_view name) {
    auto& frames = cache();
    const std::string key = squeezed_upper(name);
    if (auto it = frames.ids_by_name.find(key); it != frames.ids_by_name.end()) return frame_with_id(it->second);
    int id = 0;
    if (key == "J2000") {
        id = j2000_frame;
    } else if (const auto* code = pool().numbers("FRAME_" + key)) {
        id = integer_value(*code, "FRAME_" + key);
    } else {
        fail("SPICE(UNKNOWNFRAME)", "The frame '" + std::string(name) + "' is not a reference frame this layer knows: "
                                    "it is not built in, and no loaded frames kernel defines it.");
    }
    // The definition is read before the name is recorded, so a name whose frame fails to load is
    // not remembered.
    const Frame& frame = frame_with_id(id);
    frames.ids_by_name.emplace(key, id);
    return frame;
}

const std::vector<FrameLink>& chain_from_j2000(int frame_id) {
    auto& frames = cache();
    if (auto it = frames.chains.find(frame_id); it != frames.chains.end()) return it->second;
    auto chain = resolve_chain(frame_id);
    return frames.chains.emplace(frame_id, std::move(chain)).first->second;
}

Mat3 rotation(int from_id, int to_id, double et) {
    // This reference survives the next call, which may insert another chain into the same map.
    const auto& from = chain_from_j2000(from_id);
    const auto& to = chain_from_j2000(to_id);
    // The frames share the links up to their nearest common ancestor; only the rest is evaluated.
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common].frame_id == to[common].frame_id) ++common;
    // A chain used up by the shared links belongs to an ancestor of the other frame, or to the
    // same orientation, and contributes no rotation. Two fixed offsets from one PCK frame share
    // the PCK link, so they are related without evaluating it.
    const bool from_is_ancestor = common == from.size();
    const bool to_is_ancestor = common == to.size();
    if (from_is_ancestor && to_is_ancestor) return identity();
    if (from_is_ancestor) return chain_rotation(to, common, et);
    if (to_is_ancestor) return transpose(chain_rotation(from, common, et));
    // Goes up from `from` to the common ancestor, then down to `to`. With chains [A, B] and [A,
    // C], common is 1 and the result is C times the transpose of B.
    return mxm(chain_rotation(to, common, et), transpose(chain_rotation(from, common, et)));
}

Mat3 rotation_from_j2000(const std::vector<FrameLink>& chain, double et) { return chain_rotation(chain, 0, et); }

RotationState rotation_state_from_j2000(const std::vector<FrameLink>& chain, double et) {
    // The rate starts at zero, which is already right for an empty chain and stays zero through
    // constant links.
    RotationState out{identity(), Mat3{}};
    bool started = false;
    for (const auto& link : chain) {
        if (link.from_pck) {
            const EulerAngles e = pck_angles(link, et, true);
            Mat3 step, step_rate;
            pck_rotation_and_rate(e, step, step_rate);
            if (!started) {
                out = {step, step_rate};
                started = true;
                continue;
            }
            // Product rule for step * rotation: step_rate * rotation + step * rate. Both terms
            // must be formed before out.rate and out.rotation are overwritten, since each uses the
            // old values.
            const Mat3 rate = mxm(step_rate, out.rotation);
            const Mat3 carried = mxm(step, out.rate);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) out.rate[i][j] = rate[i][j] + carried[i][j];
            out.rotation = mxm(step, out.rotation);
        } else {
            out.rotation = started ? mxm(link.parent_to_frame, out.rotation) : link.parent_to_frame;
            // A constant link has no derivative of its own, so it only carries the accumulated
            // rate into the next frame.
            out.rate = mxm(link.parent_to_frame, out.rate);
            started = true;
        }
    }
    return out;
}

}  // namespace toolkit
