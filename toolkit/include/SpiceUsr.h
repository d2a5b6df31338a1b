/* The planetary toolkit's C interface: the types and the routines the lunar sweep calls.
   Signatures match the published interface, so a user's own installed library can stand in. */
#ifndef SPICEUSR_H
#define SPICEUSR_H

/* The three float, int and char types are plain typedefs, so an ordinary double, int or char array
   can be passed without a cast. */
typedef double SpiceDouble;
typedef const double ConstSpiceDouble;
typedef int SpiceInt;
typedef const int ConstSpiceInt;
typedef char SpiceChar;
typedef const char ConstSpiceChar;
typedef int SpiceBoolean;
typedef const int ConstSpiceBoolean;

#define SPICETRUE 1
#define SPICEFALSE 0

#ifdef __cplusplus
extern "C" {
#endif

/* With C linkage a function's parameter types are not part of its linked symbol. A declaration
   that disagrees with the library still links, and then passes arguments wrongly at run time. */
void furnsh_c(ConstSpiceChar* file);
void str2et_c(ConstSpiceChar* str, SpiceDouble* et);
void spkpos_c(ConstSpiceChar* targ, SpiceDouble et, ConstSpiceChar* ref, ConstSpiceChar* abcorr,
              ConstSpiceChar* obs, SpiceDouble ptarg[3], SpiceDouble* lt);
void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble* range, SpiceDouble* ra, SpiceDouble* dec);
void pxform_c(ConstSpiceChar* from, ConstSpiceChar* to, SpiceDouble et, SpiceDouble rotate[3][3]);
void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude, SpiceDouble rectan[3]);
/* In C before C23 a plain double[3][3] does not convert to this const matrix parameter without a
   cast; C++ accepts it. */
void mxv_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
void ilumin_c(ConstSpiceChar* method, ConstSpiceChar* target, SpiceDouble et, ConstSpiceChar* fixref,
              ConstSpiceChar* abcorr, ConstSpiceChar* obsrvr, ConstSpiceDouble spoint[3], SpiceDouble* trgepc,
              SpiceDouble srfvec[3], SpiceDouble* phase, SpiceDouble* incdnc, SpiceDouble* emissn);
SpiceDouble rpd_c(void);
SpiceDouble dpr_c(void);

#ifdef __cplusplus
}
#endif

#endif
