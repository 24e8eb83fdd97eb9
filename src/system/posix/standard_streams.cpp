// SPDX-License-Identifier: MIT
#include "system/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sys {

bool KeepStandardStreams() {
    bool kept = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken by open: descriptor fd itself, since the ones below it are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        if (opened < 0 || ::dup2(opened, fd) != fd) kept = false;
        if (opened >= 0) ::close(opened);
    }
    return kept;
}

bool IsTerminal(int stream) {
    return ::isatty(stream) == 1;
}

Handle SilenceStandardError() {
    // What the C library still holds goes out first, to where it was meant to go.
    std::fflush(stderr);
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = saved >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0;
    if (null >= 0) ::close(null);
    if (quiet) return saved;
    if (saved >= 0) ::close(saved);
    return NoHandle;
}

void RestoreStandardError(Handle saved) {
    if (saved == NoHandle) return;
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
}

void ShowFatalError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace sys
