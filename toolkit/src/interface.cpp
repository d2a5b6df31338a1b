// The C interface: thin shells that convert arguments, name themselves for the traceback and call the
// layer's modules. No exception crosses this boundary: an error is reported and ends the process.
#include <SpiceUsr.h>

#include "errors.h"
#include "linalg.h"
#include "report.h"
#include "small_routines.h"

using namespace toolkit;

namespace {
Vec3 to_vec(ConstSpiceDouble v[3]) { return {v[0], v[1], v[2]}; }
void from_vec(const Vec3& v, SpiceDouble out[3]) {
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
[[noreturn]] void not_built(const char* what) {
    fail("SPICE(NOTIMPLEMENTED)", std::string(what) + " is not available in this build of the toolkit layer.");
}
}  // namespace

extern "C" {

void furnsh_c(ConstSpiceChar* file) {
    guarded("furnsh_c", [&] { (void)file; not_built("furnsh_c"); });
}

void str2et_c(ConstSpiceChar* str, SpiceDouble* et) {
    guarded("str2et_c", [&] { (void)str; (void)et; not_built("str2et_c"); });
}

void spkpos_c(ConstSpiceChar* targ, SpiceDouble et, ConstSpiceChar* ref, ConstSpiceChar* abcorr, ConstSpiceChar* obs,
              SpiceDouble ptarg[3], SpiceDouble* lt) {
    guarded("spkpos_c", [&] {
        (void)targ, (void)et, (void)ref, (void)abcorr, (void)obs, (void)ptarg, (void)lt;
        not_built("spkpos_c");
    });
}

void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble* range, SpiceDouble* ra, SpiceDouble* dec) {
    const RaDec out = rectangular_to_radec(to_vec(rectan));
    *range = out.range;
    *ra = out.ra;
    *dec = out.dec;
}

void pxform_c(ConstSpiceChar* from, ConstSpiceChar* to, SpiceDouble et, SpiceDouble rotate[3][3]) {
    guarded("pxform_c", [&] {
        (void)from, (void)to, (void)et, (void)rotate;
        not_built("pxform_c");
    });
}

void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude, SpiceDouble rectan[3]) {
    from_vec(latitudinal_to_rectangular(radius, longitude, latitude), rectan);
}

void mxv_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
    const Mat3 m = {to_vec(m1[0]), to_vec(m1[1]), to_vec(m1[2])};
    from_vec(mxv(m, to_vec(vin)), vout);
}

void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
    from_vec(to_vec(v1) + to_vec(v2), vout);
}

void ilumin_c(ConstSpiceChar* method, ConstSpiceChar* target, SpiceDouble et, ConstSpiceChar* fixref,
              ConstSpiceChar* abcorr, ConstSpiceChar* obsrvr, ConstSpiceDouble spoint[3], SpiceDouble* trgepc,
              SpiceDouble srfvec[3], SpiceDouble* phase, SpiceDouble* incdnc, SpiceDouble* emissn) {
    guarded("ilumin_c", [&] {
        (void)method, (void)target, (void)et, (void)fixref, (void)abcorr, (void)obsrvr, (void)spoint;
        (void)trgepc, (void)srfvec, (void)phase, (void)incdnc, (void)emissn;
        not_built("ilumin_c");
    });
}

SpiceDouble rpd_c(void) { return radians_per_degree; }
SpiceDouble dpr_c(void) { return degrees_per_radian; }

}  // extern "C"
