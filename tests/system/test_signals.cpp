// SPDX-License-Identifier: MIT
#include "system/signals.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Every signal InstallSignalHandlers sets: the quit signals and the two it ignores.
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ};

// Each test starts with no signal caught and leaves the test runner's own handlers as they were.
class Signals : public ::testing::Test {
protected:
    void SetUp() override {
        sys::ForgetQuitSignal();
        for (std::size_t i = 0; i < std::size(HandledSignals); ++i) sigaction(HandledSignals[i], nullptr, &saved[i]);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(HandledSignals); ++i) sigaction(HandledSignals[i], &saved[i], nullptr);
        sys::ForgetQuitSignal();
    }
    struct sigaction saved[std::size(HandledSignals)] {};
};

// A write to a pipe whose reader has gone; the errno it fails with, or 0 when it did not fail.
int WriteToAClosedPipe() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    const char byte = 'x';
    return write(ends[1], &byte, 1) < 0 ? errno : 0;
}

// A write past the file-size limit; the errno it fails with, or 0 when it did not fail.
int WritePastTheFileSizeLimit() {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return -1;
    const rlimit limit{1, 1};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return -1;
    const char bytes[2] = {'x', 'y'};
    const int result = write(fileno(file), bytes, 1) == 1 && write(fileno(file), bytes + 1, 1) < 0 ? errno : 0;
    std::fclose(file);
    return result;
}

TEST_F(Signals, TheFirstSignalIsTheOneRemembered) {
    sys::InstallSignalHandlers();
    std::raise(SIGTERM);
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    EXPECT_EQ(sys::QuitSignal(), SIGTERM);
}

// The cases that may end the process run in a child.
TEST_F(Signals, AWriteThatSIGPIPEOrSIGXFSZWouldStopFailsInsteadOfEndingTheProgram) {
    struct Case {
        const char* Name;
        int Signal;
        int (*Write)();
        int Errno;
    };
    const Case cases[] = {
        {"a closed pipe", SIGPIPE, WriteToAClosedPipe, EPIPE},
        {"the file-size limit", SIGXFSZ, WritePastTheFileSizeLimit, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(
            {
                // Whatever the test runner was started with, the signal's default would end the process.
                std::signal(c.Signal, SIG_DFL);
                sys::InstallSignalHandlers();
                std::_Exit(c.Write() == c.Errno ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Signals, ASecondInterruptEndsAtOnce) {
    EXPECT_EXIT(
        {
            sys::InstallSignalHandlers();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(Signals, ASecondInterruptEndsAtOnceWhateverCameBetween) {
    EXPECT_EXIT(
        {
            sys::InstallSignalHandlers();
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(Signals, ForgettingTheSignalMakesTheNextOneTheFirst) {
    sys::InstallSignalHandlers();
    std::raise(SIGHUP);
    sys::ForgetQuitSignal();
    EXPECT_EQ(sys::QuitSignal(), 0);
    std::raise(SIGUSR1);
    EXPECT_EQ(sys::QuitSignal(), SIGUSR1);
}

TEST_F(Signals, TheSessionEndingQuitsAsATerminateUnlessASignalCameFirst) {
    sys::InstallSignalHandlers();
    sys::QuitAsTerminated();
    EXPECT_EQ(sys::QuitSignal(), SIGTERM);
    sys::ForgetQuitSignal();
    std::raise(SIGHUP);
    sys::QuitAsTerminated();
    EXPECT_EQ(sys::QuitSignal(), SIGHUP);
}

}  // namespace
