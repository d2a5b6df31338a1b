// The five result files, written into the working directory once the sweep is done.
#pragma once

#include "result_arrays.h"

// In the order they are written.
inline constexpr const char* result_file_names[] = {"eqXYZ_EarthCentered.txt", "RAs.txt", "Decs.txt",
                                                    "eqSolAngs.txt", "eqEarthAngs.txt"};

// Exit status of a run whose result file could not be written (the toolkit's own failures use 1).
inline constexpr int unwritable_result_file_status = 2;

// Writes the five files, one value a line. Returns 0, or, at the first file that cannot be opened,
// written or closed, reports it on standard error and returns unwritable_result_file_status without
// touching the files after it.
int write_result_files(const ResultArrays& results);
