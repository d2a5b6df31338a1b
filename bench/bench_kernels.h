// The binary kernels of the shared DE421 set, loaded straight into the kernel state, and the sweep's epochs.
#pragma once

#include <array>
#include <string>

#include "daf.h"
#include "kernel_state.h"

// Loads the DE421 excerpt SPK and the lunar orientation PCK once; false (with a message) when absent.
inline bool load_de421_binary_kernels() {
    static const bool loaded = [] {
        const std::string dir = std::string(LUNAR_SHARED_DIR) + "/kernels/";
        auto& state = toolkit::kernel_state();
        try {
            state.loaded.push_back({"de421 spk", toolkit::KernelKind::spk,
                                    toolkit::DafFile::open(dir + "de421_excerpt_2022_2025.bsp")});
            state.loaded.push_back({"de421 pck", toolkit::KernelKind::pck,
                                    toolkit::DafFile::open(dir + "moon_pa_de421_1900-2050.bpc")});
        } catch (...) {
            return false;
        }
        ++state.binary_loads;
        return true;
    }();
    return loaded;
}

// The 48 weekly sweep epochs from 2025 JAN 07 12:00 UTC, to the millisecond (TDB seconds past J2000).
inline const std::array<double, 48>& sweep_epochs() {
    static const std::array<double, 48> epochs = [] {
        std::array<double, 48> e{};
        for (std::size_t k = 0; k < e.size(); ++k) e[k] = 789523269.18411577 + 604800.0 * static_cast<double>(k);
        return e;
    }();
    return epochs;
}
