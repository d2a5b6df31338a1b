/*
 * Forks a child, points its standard streams at files and replaces it with the requested program.
 * The parent waits for it to end, and only then reads the files back and deletes them. Directory
 * and environment change in the child alone.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                      const std::map<std::string, std::string>& env) {
    // Output goes to temporary files so that a large report can't fill a pipe and block the child.
    char out_name[] = "/tmp/child_out_XXXXXX";
    char err_name[] = "/tmp/child_err_XXXXXX";
    const int out_fd = mkstemp(out_name);
    const int err_fd = mkstemp(err_name);
    ChildResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit ends the child without flushing stdio buffers or
        // running exit handlers inherited from the parent. A program that itself exits with 126 or
        // 127 looks the same to the caller.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(out_fd);
    close(err_fd);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(out_name);
    result.err = slurp(err_name);
    std::filesystem::remove(out_name);
    std::filesystem::remove(err_name);
    return result;
}
