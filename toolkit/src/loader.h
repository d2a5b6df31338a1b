// furnsh: identify a kernel file by its ID word, load text kernels into the pool, expand meta-kernels,
// and keep binary kernels in load order.
#pragma once

#include <string>

namespace toolkit {

// Loads one file (relative names resolve against the working directory); errors through fail().
void load_kernel(const std::string& path);

}  // namespace toolkit
