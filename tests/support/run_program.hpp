// SPDX-License-Identifier: MIT
#pragma once
// Runs the real program as a child process and collects what it printed and its exit code.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.hpp"

namespace testsupport {

// Starts the program as a child with the given arguments and a changed environment, waits for it
// to end, and hands back its exit code with what it wrote to each output stream. The streams go to
// temporary files rather than pipes, so the child can write more than a pipe holds while the
// parent only waits.
struct ProgramResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// env entries are NAME=VALUE to set, or NAME= to unset.
inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    char outName[] = "/tmp/vrtulnik-out-XXXXXX";
    char errName[] = "/tmp/vrtulnik-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        // The child's standard input is at its end from the start, so a read of it never waits for
        // a terminal.
        const int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        for (const std::string& e : env) {
            const auto eq = e.find('=');
            if (eq + 1 == e.size()) unsetenv(e.substr(0, eq).c_str());
            else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        std::string binary = VRTULNIK_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves the buffers and exit handlers copied from
        // the parent alone, and 127 is a shell's code for a command not found.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);
    ProgramResult r;
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGSEGV, 11, gives 139.
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = ReadWholeFile(outName);
    r.Err = ReadWholeFile(errName);
    unlink(outName);
    unlink(errName);
    return r;
}

// The process number keeps test programs that run side by side off each other's files.
inline std::string TempPath(const std::string& name) {
    return "/tmp/vrtulnik-test-" + std::to_string(getpid()) + "-" + name;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport
