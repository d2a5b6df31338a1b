// Writes small DAF/SPK and DAF/PCK images into a folder, as seeds for the binary fuzz targets.
//   make_seeds DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "daf_writer.h"

namespace {

void save(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A record of `sets` sets of three coefficients on [mid - radius, mid + radius].
std::vector<double> record(double mid, double radius, int sets) {
    std::vector<double> r = {mid, radius};
    for (int k = 0; k < sets; ++k) r.insert(r.end(), {1000.0 * (k + 1), 10.0 * k, 0.5});
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    SpkSegmentImage moon{301, 3, 1, 2, 0, 200, 0, 100, {record(50, 50, 3), record(150, 50, 3)}, {}};
    SpkSegmentImage emb{3, 0, 1, 2, 0, 200, 0, 200, {record(100, 100, 3)}, {}};
    SpkSegmentImage earth{399, 3, 1, 3, 0, 200, 0, 200, {record(100, 100, 6)}, {}};
    save(dir + "/spk_types_2_and_3.daf", spk_image({emb, moon, earth}));
    PckSegmentImage moon_pa{31006, 1, 2, -100, 100, -100, 100, {record(-50, 50, 3), record(50, 50, 3)}, {}};
    PckSegmentImage type3{31006, 1, 3, -100, 100, -100, 200, {record(0, 100, 6)}, {}};
    save(dir + "/pck_types_2_and_3.daf", pck_image({moon_pa, type3}));
    return 0;
}
