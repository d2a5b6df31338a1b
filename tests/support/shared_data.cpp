/*
 * Locates the shared kernels and reference files under a directory fixed at build time, and
 * composes the text of a kernel list for them. It also gives tests whole-file reading and writing,
 * and directories of their own. Building a kernel list needs the kernels folder, so check
 * shared_data_present first.
 */
#include "shared_data.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

std::filesystem::path shared_dir() { return std::filesystem::path(LUNAR_SHARED_DIR); }

bool shared_data_present() {
    return std::filesystem::is_directory(shared_dir() / "kernels") &&
           std::filesystem::is_directory(shared_dir() / "golden");
}

const std::vector<std::string>& de421_kernel_files() {
    static const std::vector<std::string> files = {"naif0012.tls",      "pck00010.tpc",
                                                   "moon_080317.tf",    "moon_assoc_me.tf",
                                                   "moon_pa_de421_1900-2050.bpc", "de421_excerpt_2022_2025.bsp"};
    return files;
}

std::string de421_kernel_list(const std::set<std::string>& omit) {
    // canonical gives an absolute path with links resolved, and throws if the folder is missing.
    const auto kernels = std::filesystem::canonical(shared_dir() / "kernels");
    std::string text = "KPL/MK\n\\begindata\n";
    text += "PATH_VALUES  = ( '" + kernels.string() + "' )\n";
    text += "PATH_SYMBOLS = ( 'K' )\n";
    text += "KERNELS_TO_LOAD = (\n";
    for (const auto& file : de421_kernel_files())
        if (!omit.count(file)) text += "  '$K/" + file + "'\n";
    text += ")\n\\begintext\n";
    return text;
}

std::filesystem::path fresh_directory(const std::string& stem) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter separates calls within
    // one, and remove_all clears leftovers from an earlier process with the same id.
    auto dir = std::filesystem::temp_directory_path() /
               (stem + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
