// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "system/standard_streams.hpp"

namespace {

// What a child found; 0 is all well.
enum Finding : int {
    AllWell = 0,
    NotKept = 1,
    StillClosed = 2,
    NotNull = 3,
    WrongMode = 4,
    OpenOneReplaced = 5,
    NewFileTookAStandardNumber = 6,
};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In a child: closes fds, keeps the standard streams, and checks each descriptor and the next file opened.
int CloseAndKeep(const std::vector<int>& closed) {
    struct stat before[3] {};
    for (int fd = 0; fd <= 2; ++fd) fstat(fd, &before[fd]);
    for (const int fd : closed) close(fd);
    if (!sys::KeepStandardStreams()) return NotKept;
    struct stat null {};
    stat("/dev/null", &null);
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat now {};
        if (fstat(fd, &now) != 0) return StillClosed;
        bool wasClosed = false;
        for (const int c : closed) wasClosed = wasClosed || c == fd;
        if (!wasClosed) {
            if (!SameFile(now, before[fd])) return OpenOneReplaced;
            continue;
        }
        if (!S_ISCHR(now.st_mode) || now.st_rdev != null.st_rdev) return NotNull;
        const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        if (mode != (fd == 0 ? O_RDONLY : O_WRONLY)) return WrongMode;
    }
    const int next = open("/dev/null", O_RDONLY);
    return next > 2 ? AllWell : NewFileTookAStandardNumber;
}

TEST(StandardStreams, EveryClosedOneIsNullAndNoOtherIsTouched) {
    const std::vector<std::vector<int>> rows = {{}, {0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : rows) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        EXPECT_EXIT(std::_Exit(CloseAndKeep(closed)), ::testing::ExitedWithCode(AllWell), "");
    }
}

TEST(StandardStreams, APipeOrAFileIsNoTerminal) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // In a child, whose standard input is then the pipe's end and its standard output the null device.
    EXPECT_EXIT(
        {
            dup2(ends[0], 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            std::_Exit(!sys::IsTerminal(0) && !sys::IsTerminal(1) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    close(ends[0]);
    close(ends[1]);
}

// In a child with standard error on a pipe: what is written while it is silenced is gone, what is written
// before and after arrives, in order; 0 when so.
int SilencedLines() {
    int ends[2];
    if (pipe(ends) != 0) return 1;
    dup2(ends[1], 2);
    close(ends[1]);
    std::fputs("before\n", stderr);
    const sys::Handle saved = sys::SilenceStandardError();
    if (saved == sys::NoHandle) return 2;
    std::fputs("hidden\n", stderr);
    write(2, "hidden too\n", 11);
    sys::RestoreStandardError(saved);
    std::fputs("after\n", stderr);
    std::fflush(stderr);
    close(2);
    char text[64] = {};
    const ssize_t got = read(ends[0], text, sizeof text - 1);
    return got > 0 && std::string(text) == "before\nafter\n" ? 0 : 3;
}

TEST(StandardStreams, WhatIsWrittenWhileStandardErrorIsSilencedIsGone) {
    EXPECT_EXIT(std::_Exit(SilencedLines()), ::testing::ExitedWithCode(0), "");
}

// In a child with standard error on a pipe: a fatal error is its line there, nothing more; 0 when so.
int FatalErrorLine() {
    int ends[2];
    if (pipe(ends) != 0) return 1;
    dup2(ends[1], 2);
    close(ends[1]);
    sys::ShowFatalError("vrtulnik: cannot start");
    std::fflush(stderr);
    close(2);
    char text[64] = {};
    const ssize_t got = read(ends[0], text, sizeof text - 1);
    return got > 0 && std::string(text) == "vrtulnik: cannot start\n" ? 0 : 3;
}

TEST(StandardStreams, AFatalErrorIsALineOnStandardError) {
    EXPECT_EXIT(std::_Exit(FatalErrorLine()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
