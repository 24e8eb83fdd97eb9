// SPDX-License-Identifier: MIT
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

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

}  // namespace platform
