// The program's calls through the C interface, with the program's own arguments: spkpos_c and pxform_c at
// the sweep epochs, and ilumin_c at the surface points and epochs of the reference file.
#include <SpiceUsr.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_kernels.h"

namespace {

const std::string shared = LUNAR_SHARED_DIR;

// Loads the DE421 set through furnsh_c once; false when the shared kernels are absent.
bool load_kernel_set() {
    static const bool loaded = [] {
        std::ifstream probe(shared + "/kernels/naif0012.tls");
        if (!probe) return false;
        const std::string list = "/tmp/lunar_interface_bench.tm";
        std::ofstream out(list);
        out << "KPL/MK\n\\begindata\nPATH_VALUES = ( '" << shared << "/kernels' )\nPATH_SYMBOLS = ( 'K' )\n"
            << "KERNELS_TO_LOAD = ( '$K/naif0012.tls' '$K/pck00010.tpc' '$K/moon_080317.tf'\n"
            << "  '$K/moon_pa_de421_1900-2050.bpc' '$K/de421_excerpt_2022_2025.bsp' )\n\\begintext\n";
        out.close();
        furnsh_c(list.c_str());
        return true;
    }();
    return loaded;
}

bool ready(benchmark::State& state) {
    if (load_kernel_set()) return true;
    state.SkipWithError("the shared DE421 kernels are not there");
    return false;
}

struct IlluminationCase {
    double et;
    std::array<double, 3> point;
};

// The "CN+S" records of the reference file: 15 surface points at the 48 epochs.
const std::vector<IlluminationCase>& illumination_cases() {
    static const std::vector<IlluminationCase> cases = [] {
        std::vector<IlluminationCase> out;
        std::ifstream in(shared + "/golden/toolkit_calls_de421.tsv");
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
            if (f.size() > 9 && f[0] == "ilumin" && f[5] == "CN+S")
                out.push_back({std::stod(f[3]), {std::stod(f[7]), std::stod(f[8]), std::stod(f[9])}});
        }
        // The sweep's order: every point at one epoch, then the next epoch.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.et < b.et; });
        return out;
    }();
    return cases;
}

void BM_SpkposMoonFromEarth(benchmark::State& state) {
    if (!ready(state)) return;
    double p[3], lt;
    for (auto _ : state)
        for (double et : sweep_epochs()) {
            spkpos_c("MOON", et, "J2000", "NONE", "EARTH", p, &lt);
            benchmark::DoNotOptimize(p);
        }
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_SpkposMoonFromEarth);

void BM_PxformMoonMeToJ2000(benchmark::State& state) {
    if (!ready(state)) return;
    double m[3][3];
    for (auto _ : state)
        for (double et : sweep_epochs()) {
            pxform_c("MOON_ME", "J2000", et, m);
            benchmark::DoNotOptimize(m);
        }
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_PxformMoonMeToJ2000);

void BM_IluminMoonFromEarthCnS(benchmark::State& state) {
    if (!ready(state) || illumination_cases().empty()) {
        if (illumination_cases().empty()) state.SkipWithError("no reference illumination records");
        return;
    }
    const auto& cases = illumination_cases();
    double trgepc, srfvec[3], phase, incidence, emission;
    for (auto _ : state)
        for (const auto& c : cases) {
            ilumin_c("Ellipsoid", "MOON", c.et, "MOON_ME", "CN+S", "EARTH", c.point.data(), &trgepc, srfvec, &phase,
                     &incidence, &emission);
            benchmark::DoNotOptimize(emission);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_IluminMoonFromEarthCnS);

}  // namespace
