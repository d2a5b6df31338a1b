/*
 * Sorts a file by its leading bytes and records it in the shared kernel state. Text assignments go
 * to the pool, while binary files are opened and kept as objects for the segment readers. A text
 * file that assigns KERNELS_TO_LOAD then sends each file it lists back through load_file, one
 * level deep only. Files are handled strictly in order, so when a later one fails, the earlier
 * ones have already changed the state.
 */
#include "loader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "daf.h"
#include "errors.h"
#include "kernel_state.h"
#include "meta_kernel.h"
#include "text_kernel.h"

namespace toolkit {
namespace {

constexpr std::size_t first_record = 1024;

// Uses the error-code form of status, so a path that cannot be examined gives false instead of a
// filesystem exception. Directories are refused here because some platforms let a stream open one.
bool locatable(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Bytes that do not occur in a text file: NUL and control characters other than the blanks and line ends.
bool textual(unsigned char c) {
    // Bytes from 0x80 up count as text, so accented or UTF-8 comments do not get a kernel refused.
    // The parameter must be unsigned: as a negative char such bytes would fail the first
    // comparison.
    return c >= 0x20 ? c != 0x7F : (c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
}

std::string hex_byte(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", c);
    return text;
}

// The kind from the ID word; a DAF of another type or a file that is not text is refused here.
KernelKind identify(const std::string& path) {
    Trace here("identify_kernel");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("SPICE(FILEOPENFAILED)", "The kernel " + path + " could not be opened for reading.");
    std::string head(first_record, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer leaves NUL padding, which textual would reject, so the buffer
    // is cut to the bytes actually read. An empty file ends up as text.
    head.resize(static_cast<std::size_t>(in.gcount()));

    const std::string id = head.substr(0, 8);
    // The ID word fills eight characters, so the trailing blank is part of the comparison.
    if (id == "DAF/SPK ") return KernelKind::spk;
    if (id == "DAF/PCK ") return KernelKind::pck;
    if (id.rfind("DAF/", 0) == 0 || id == "NAIF/DAF")
        fail("SPICE(UNKNOWNKERNELTYPE)", "The kernel " + path + " is a DAF with the ID word '" + id +
                                             "'; only SPK (DAF/SPK) and binary PCK (DAF/PCK) files are loaded.");
    if (id.rfind("DAS/", 0) == 0)
        fail("SPICE(INVALIDFILETYPE)", "The kernel " + path + " is a DAS file (ID word '" + id +
                                           "'), a binary architecture this layer does not read.");
    const auto odd = std::find_if(head.begin(), head.end(), [](char c) { return !textual(static_cast<unsigned char>(c)); });
    if (odd != head.end())
        fail("SPICE(INVALIDFILETYPE)",
             "The kernel " + path + " is neither a text kernel nor a DAF: byte " +
                 std::to_string(odd - head.begin()) + " of its first record is " +
                 hex_byte(static_cast<unsigned char>(*odd)) + ", and its ID word is no known binary kernel type.");
    return KernelKind::text;
}

void load_binary(const std::string& path, KernelKind kind) {
    auto daf = DafFile::open(path);
    // Segment readers rely on the descriptor shape their type defines.
    const int ni = kind == KernelKind::spk ? 6 : 5;
    // Checked before the state is touched, so a refused file is neither listed nor counted.
    if (daf->nd() != 2 || daf->ni() != ni)
        fail("SPICE(BADSUMMARYSIZE)", "The " + daf->type() + " file " + path + " has summaries of ND = " +
                                          std::to_string(daf->nd()) + ", NI = " + std::to_string(daf->ni()) +
                                          "; its type needs ND = 2, NI = " + std::to_string(ni) + ".");
    KernelState& state = kernel_state();
    state.loaded.push_back({path, kind, std::move(daf)});
    // Raises KernelState::version(), which tells caches built from the loaded files to rebuild.
    ++state.binary_loads;
}

void load_file(const std::string& path, const std::string* listed_by);

void load_listed(const std::string& meta) {
    Pool& pool = kernel_state().pool;
    // The names are taken as a finished copy before anything is loaded, because text kernels in
    // the list may change the pool while the loop runs.
    const std::vector<std::string> files = listed_kernels(pool, meta);
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!locatable(files[k]))
            fail("SPICE(NOSUCHFILE)", "The " + ordinal_word(k + 1) + " file '" + files[k] +
                                          "' named by KERNELS_TO_LOAD in the kernel list " + meta +
                                          " could not be located.");
        load_file(files[k], &meta);
    }
    // Removed once the list is done, so that these variables do not linger in the pool and mix
    // with those of the next kernel list.
    for (const char* name : {"KERNELS_TO_LOAD", "PATH_SYMBOLS", "PATH_VALUES"}) pool.erase(name);
}

void load_text(const std::string& path, const std::string* listed_by) {
    const std::vector<Assignment> assignments = read_text_kernel(path);
    const bool meta = std::any_of(assignments.begin(), assignments.end(),
                                  [](const Assignment& a) { return a.name == "KERNELS_TO_LOAD"; });
    // listed_by is null for a file requested directly and names the kernel list otherwise. The
    // test precedes apply_text_kernel, so a nested list is refused before its assignments reach
    // the pool.
    if (meta && listed_by)
        fail("SPICE(RECURSIVELOADING)", "The file " + path + " named in the kernel list " + *listed_by +
                                            " assigns KERNELS_TO_LOAD itself; kernel lists cannot be nested.");
    KernelState& state = kernel_state();
    apply_text_kernel(assignments, path, state.pool);
    // Recorded before its files are loaded, so a kernel list stands ahead of its members in load
    // order.
    state.loaded.push_back({path, meta ? KernelKind::meta : KernelKind::text, nullptr});
    if (meta) load_listed(path);
}

void load_file(const std::string& path, const std::string* listed_by) {
    const KernelKind kind = identify(path);
    if (kind == KernelKind::text) load_text(path, listed_by);
    else load_binary(path, kind);
}

}  // namespace

void load_kernel(const std::string& path) {
    Trace here("load_kernel");
    if (!locatable(path))
        fail("SPICE(NOSUCHFILE)", "The attempt to load \"" + path + "\" failed: the file could not be located.");
    load_file(path, nullptr);
}

}  // namespace toolkit
