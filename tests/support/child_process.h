// Runs a program as a child process and collects what it prints and how it ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ChildResult {
    int exit_status = -1;     // -1 when the child did not exit normally
    std::string out;          // standard output
    std::string err;          // standard error
};

// argv[0] is the program path. `env` entries are added to (or replace) the inherited environment.
ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& cwd = {},
                      const std::map<std::string, std::string>& env = {});
