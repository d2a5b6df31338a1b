// SPK and binary PCK segment evaluation from an arbitrary DAF image: loads it as the only binary kernel and
// evaluates every segment it names at its ends, its middle and just outside it: states and positions
// alone, from the barycentre and from the first segment's target (so that both chains have links).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "daf.h"
#include "errors.h"
#include "kernel_state.h"
#include "pck.h"
#include "spk.h"

namespace {

template <class Evaluate>
void at_epochs(double start, double stop, Evaluate&& evaluate) {
    const double epochs[] = {start, stop, 0.5 * (start + stop), start - 1.0, stop + 1.0, 0.0};
    for (double t : epochs) {
        if (!std::isfinite(t)) continue;
        try {
            evaluate(t);
        } catch (const toolkit::Error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& state = toolkit::kernel_state();
    try {
        auto daf = toolkit::DafFile::from_bytes(std::vector<unsigned char>(data, data + size), "fuzz.bsp");
        const bool spk = daf->type() == "SPK";
        state.loaded.push_back({"fuzz.bsp", spk ? toolkit::KernelKind::spk : toolkit::KernelKind::pck, daf});
        ++state.binary_loads;
        const auto& summaries = daf->summaries();
        const int observer = summaries.empty() || summaries[0].ints.empty() ? 0 : summaries[0].ints[0];
        for (const auto& summary : summaries) {
            if (summary.doubles.size() < 2 || summary.ints.empty()) continue;
            const int id = summary.ints[0];
            const auto each = [](auto&& evaluate) {
                try {
                    evaluate();
                } catch (const toolkit::Error&) {
                }
            };
            at_epochs(summary.doubles[0], summary.doubles[1], [&](double t) {
                if (spk) {
                    volatile double x = 0;
                    each([&] { x = x + toolkit::barycentric_state(id, t).position[0]; });
                    each([&] { x = x + toolkit::barycentric_position(id, t)[0]; });
                    each([&] { x = x + toolkit::geometric_state(id, t, observer).velocity[0]; });
                    each([&] { x = x + toolkit::geometric_position(id, t, observer)[0]; });
                } else {
                    toolkit::EulerAngles e;
                    if (toolkit::pck_euler_angles(id, t, e, false)) {
                        volatile double x = toolkit::pck_rotation(e)[0][0];
                        (void)x;
                    }
                    if (toolkit::pck_euler_angles(id, t, e)) {
                        volatile double x = toolkit::pck_rotation(e)[0][0] + toolkit::pck_rotation_rate(e)[0][0];
                        (void)x;
                    }
                }
            });
        }
    } catch (const toolkit::Error&) {
    }
    state.loaded.clear();
    ++state.binary_loads;
    return 0;
}
