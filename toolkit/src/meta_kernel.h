// What a meta-kernel (any text kernel assigning KERNELS_TO_LOAD) lists, once its variables are in the pool.
//
// An element of KERNELS_TO_LOAD or PATH_VALUES whose last non-blank character is '+' continues into the
// next element. In each file name every `$SYMBOL` of PATH_SYMBOLS is replaced by the parallel PATH_VALUES
// entry, the longest matching symbol winning; an unknown `$NAME` stays as written.
#pragma once

#include <string>
#include <vector>

#include "pool.h"

namespace toolkit {

// The file names in load order, trailing blanks removed. A numeric KERNELS_TO_LOAD lists nothing.
// `meta_file` names the kernel in messages; unequal symbol and value counts are SPICE(PATHMISMATCH).
std::vector<std::string> listed_kernels(const Pool& pool, const std::string& meta_file);

// Elements joined across '+' continuations.
std::vector<std::string> join_continued(const std::vector<std::string>& elements);

// "first", "second", ..., "twenty-first", ...: the ordinal as a word.
std::string ordinal_word(std::size_t n);

}  // namespace toolkit
