// The text kernel language and a meta-kernel's list on arbitrary text: every input either parses into
// pool assignments or ends in one of the layer's reports.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "errors.h"
#include "meta_kernel.h"
#include "pool.h"
#include "text_kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        toolkit::Pool pool;
        toolkit::apply_text_kernel(toolkit::parse_text_kernel(text, "fuzz.tk"), "fuzz.tk", pool);
        const auto files = toolkit::listed_kernels(pool, "fuzz.tk");
        (void)files;
    } catch (const toolkit::Error&) {
    }
    return 0;
}
