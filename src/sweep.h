// The geometry sweep: loads the kernel list, then walks the epoch grid and the surface points.
#pragma once

#include "result_arrays.h"

inline constexpr int epoch_count = 48;  // 12 months x days 7, 14, 21, 28 of 2025

// The arrays the sweep fills, sized for the surface-point table and the epoch grid.
ResultArrays make_sweep_results();

// Fills every element of `results`. A toolkit error ends the process inside the toolkit.
void sweep(ResultArrays& results);
