// Makes the interface calls its arguments name, in order, and prints each result with %.17g.
//   toolkit_probe furnsh FILE | str2et TEXT | spkpos TARGET ET FRAME CORRECTION OBSERVER
//               | pxform FROM TO ET | ilumin METHOD TARGET ET FIXREF CORRECTION OBSERVER X Y Z ...
// Lets tests run a failing call in a child process and read the report it prints.
#include <SpiceUsr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int i = 1;
    auto next = [&]() -> const char* {
        if (i >= argc) {
            std::fprintf(stderr, "toolkit_probe: missing argument\n");
            std::exit(2);
        }
        return argv[i++];
    };
    while (i < argc) {
        const char* call = next();
        if (!std::strcmp(call, "furnsh")) {
            furnsh_c(next());
            std::printf("furnsh ok\n");
        } else if (!std::strcmp(call, "str2et")) {
            double et = 0;
            str2et_c(next(), &et);
            std::printf("%.17g\n", et);
        } else if (!std::strcmp(call, "spkpos")) {
            const char* target = next();
            const double et = std::atof(next());
            const char* frame = next();
            const char* correction = next();
            const char* observer = next();
            double p[3], lt;
            spkpos_c(target, et, frame, correction, observer, p, &lt);
            std::printf("%.17g %.17g %.17g %.17g\n", p[0], p[1], p[2], lt);
        } else if (!std::strcmp(call, "pxform")) {
            const char* from = next();
            const char* to = next();
            const double et = std::atof(next());
            double m[3][3];
            pxform_c(from, to, et, m);
            for (auto& row : m) std::printf("%.17g %.17g %.17g\n", row[0], row[1], row[2]);
        } else if (!std::strcmp(call, "ilumin")) {
            const char* method = next();
            const char* target = next();
            const double et = std::atof(next());
            const char* fixref = next();
            const char* correction = next();
            const char* observer = next();
            double spoint[3];
            for (double& c : spoint) c = std::atof(next());
            double trgepc, srfvec[3], phase, incidence, emission;
            ilumin_c(method, target, et, fixref, correction, observer, spoint, &trgepc, srfvec, &phase, &incidence,
                     &emission);
            std::printf("%.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", trgepc, srfvec[0], srfvec[1], srfvec[2], phase,
                        incidence, emission);
        } else {
            std::fprintf(stderr, "toolkit_probe: unknown call %s\n", call);
            return 2;
        }
    }
    return 0;
}
