// The DAF container on arbitrary bytes: every input either opens or ends in one of the layer's reports,
// and every word range a summary names is read or refused, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "daf.h"
#include "errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto daf = toolkit::DafFile::from_bytes(std::vector<unsigned char>(data, data + size), "fuzz.daf");
        const int nd = daf->nd();
        for (const auto& summary : daf->summaries()) {
            if (summary.ints.size() < 2) continue;
            const std::int64_t first = summary.ints[summary.ints.size() - 2];
            const std::int64_t last = summary.ints[summary.ints.size() - 1];
            try {
                const double* words = daf->words(first, last);
                volatile double sink = 0;
                for (std::int64_t i = 0; i <= last - first && i < 64; ++i) sink = sink + words[i];
                (void)sink;
            } catch (const toolkit::Error&) {
            }
        }
        (void)nd;
    } catch (const toolkit::Error&) {
    }
    return 0;
}
