// Loads the DE421 kernel set of the shared kernels into this process, once.
#pragma once

#include <SpiceUsr.h>

#include "shared_data.h"

inline void load_de421_set_once() {
    static bool loaded = false;
    if (loaded) return;
    const auto dir = fresh_directory("de421_set");
    write_file(dir / "de421.tm", de421_kernel_list());
    furnsh_c((dir / "de421.tm").c_str());
    loaded = true;
}

// Writes a kernel list for the DE421 set in a fresh directory and returns its path.
inline std::string de421_list_file(const std::set<std::string>& omit = {}) {
    const auto dir = fresh_directory("de421_list");
    write_file(dir / "kernels.tm", de421_kernel_list(omit));
    return (dir / "kernels.tm").string();
}

// Writes a text kernel holding `assignments` as its data and returns its path.
inline std::string text_kernel_file(const std::string& assignments) {
    const auto dir = fresh_directory("text_kernel");
    write_file(dir / "extra.tpc", "KPL/PCK\n\\begindata\n" + assignments + "\n\\begintext\n");
    return (dir / "extra.tpc").string();
}
