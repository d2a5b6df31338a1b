// The workplace's real kernels and reference values, which a clone elsewhere does not have.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

std::filesystem::path shared_dir();
bool shared_data_present();  // kernels/ and golden/ both there

// Skips the current test, saying why, when the shared data are absent.
#define REQUIRE_SHARED_DATA()                                                                            \
    do {                                                                                                 \
        if (!shared_data_present())                                                                      \
            GTEST_SKIP() << "no kernels/ and golden/ under " << shared_dir() << ": test needs the shared data"; \
    } while (0)

// The six files of the DE421 kernel set, in load order.
const std::vector<std::string>& de421_kernel_files();

// Text of a kernel list loading the DE421 set from the shared kernels by absolute path,
// leaving out the files named in `omit`.
std::string de421_kernel_list(const std::set<std::string>& omit = {});

// A fresh empty directory under the system's temporary folder.
std::filesystem::path fresh_directory(const std::string& stem);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
