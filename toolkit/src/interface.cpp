// The C interface: thin shells that convert arguments, name themselves for the traceback and call the
// layer's modules. No exception crosses this boundary: an error is reported and ends the process.
#include <SpiceUsr.h>

#include "bodies.h"
#include "corrections.h"
#include "errors.h"
#include "frames.h"
#include "illumination.h"
#include "kernel_state.h"
#include "linalg.h"
#include "loader.h"
#include "report.h"
#include "small_routines.h"
#include "utc_time.h"

using namespace toolkit;

namespace {
// Copies the components into a value, so a wrapper may write an output array that is also its
// input.
Vec3 to_vec(ConstSpiceDouble v[3]) { return {v[0], v[1], v[2]}; }
void from_vec(const Vec3& v, SpiceDouble out[3]) {
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
// Called inside guarded, before a pointer is turned into a C++ string. The null test must come
// first because the second test reads text[0]. Only a zero-length string counts as empty: a string
// of one blank passes and is left to the code that interprets it.
void check_text(ConstSpiceChar* text, const char* what) {
    if (text == nullptr) fail("SPICE(NULLPOINTER)", std::string("The ") + what + " is a null pointer.");
    if (text[0] == '\0') fail("SPICE(EMPTYSTRING)", std::string("The ") + what + " is an empty string.");
}
}  // namespace

extern "C" {

void furnsh_c(ConstSpiceChar* file) {
    guarded("furnsh_c", [&] {
        check_text(file, "kernel file name");
        load_kernel(file);
    });
}

void str2et_c(ConstSpiceChar* str, SpiceDouble* et) {
    guarded("str2et_c", [&] {
        // The conversion works from the kernel pool, so the kernels it relies on must be loaded
        // before this call.
        check_text(str, "time string");
        *et = utc_to_et(str, kernel_state().pool);
    });
}

void spkpos_c(ConstSpiceChar* targ, SpiceDouble et, ConstSpiceChar* ref, ConstSpiceChar* abcorr, ConstSpiceChar* obs,
              SpiceDouble ptarg[3], SpiceDouble* lt) {
    guarded("spkpos_c", [&] {
        check_text(targ, "target");
        check_text(ref, "frame name");
        check_text(abcorr, "aberration correction");
        check_text(obs, "observer");
        // Names are resolved to integer ids first, so the comparison below also catches one body
        // given under two different spellings.
        const int target = known_body(targ);
        const int observer = known_body(obs);
        const int frame = frame_named(ref).id;
        const Correction correction = parse_correction(abcorr);
        if (target == observer)
            fail("SPICE(BODIESNOTDISTINCT)", "The target and the observer are both " + body_label(target) + ".");
        const CorrectedPosition p = corrected_position(target, et, frame, correction, observer);
        from_vec(p.position, ptarg);
        *lt = p.light_time;
    });
}

void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble* range, SpiceDouble* ra, SpiceDouble* dec) {
    // Works on the vector alone, without names or kernels, and so runs outside guarded.
    const RaDec out = rectangular_to_radec(to_vec(rectan));
    *range = out.range;
    *ra = out.ra;
    *dec = out.dec;
}

void pxform_c(ConstSpiceChar* from, ConstSpiceChar* to, SpiceDouble et, SpiceDouble rotate[3][3]) {
    guarded("pxform_c", [&] {
        check_text(from, "source frame name");
        check_text(to, "destination frame name");
        const int source = frame_named(from).id;
        const int destination = frame_named(to).id;
        const Mat3 m = rotation(source, destination, et);
        // Each m[i] is one row, and rotate is row-major too, so rows copy straight across: m[1][2]
        // lands in rotate[1][2].
        for (int i = 0; i < 3; ++i) from_vec(m[i], rotate[i]);
    });
}

void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude, SpiceDouble rectan[3]) {
    from_vec(latitudinal_to_rectangular(radius, longitude, latitude), rectan);
}

void mxv_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
    const Mat3 m = {to_vec(m1[0]), to_vec(m1[1]), to_vec(m1[2])};
    // The product is complete in a temporary before vout is written, so vout may be the same array
    // as vin. Writing each component as it is computed would let the second row read an already
    // changed vin[0].
    from_vec(mxv(m, to_vec(vin)), vout);
}

void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
    from_vec(to_vec(v1) + to_vec(v2), vout);
}

void ilumin_c(ConstSpiceChar* method, ConstSpiceChar* target, SpiceDouble et, ConstSpiceChar* fixref,
              ConstSpiceChar* abcorr, ConstSpiceChar* obsrvr, ConstSpiceDouble spoint[3], SpiceDouble* trgepc,
              SpiceDouble srfvec[3], SpiceDouble* phase, SpiceDouble* incdnc, SpiceDouble* emissn) {
    guarded("ilumin_c", [&] {
        check_text(method, "method");
        check_text(target, "target");
        check_text(fixref, "body-fixed frame name");
        check_text(abcorr, "aberration correction");
        check_text(obsrvr, "observer");
        // The braces fill IlluminationRequest by position, so their order must follow its
        // declaration: fixref becomes fixed_frame and abcorr becomes correction. The text members
        // are views of the caller's strings, not copies, and must stay valid until the call
        // returns.
        const Illumination out = illumination({method, target, fixref, abcorr, obsrvr, et, to_vec(spoint)});
        *trgepc = out.target_epoch;
        from_vec(out.surface_vector, srfvec);
        *phase = out.phase;
        *incdnc = out.incidence;
        *emissn = out.emission;
    });
}

SpiceDouble rpd_c(void) { return radians_per_degree; }
SpiceDouble dpr_c(void) { return degrees_per_radian; }

}  // extern "C"
