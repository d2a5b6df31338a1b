// What furnsh_c has loaded: the kernel pool and the binary kernels, in load order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "daf.h"
#include "pool.h"

namespace toolkit {

enum class KernelKind { text, meta, spk, pck };

struct LoadedKernel {
    std::string path;
    KernelKind kind;
    std::shared_ptr<const DafFile> daf;  // binary kernels only
};

struct KernelState {
    Pool pool;
    std::vector<LoadedKernel> loaded;  // oldest first
    std::uint64_t binary_loads = 0;

    // Grows with every change to the pool or the binary kernels: the key caches compare.
    std::uint64_t version() const { return pool.generation() + binary_loads; }
};

// The process-wide kernel state the interface implies.
KernelState& kernel_state();

}  // namespace toolkit
