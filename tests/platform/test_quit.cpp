// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/crt.hpp"
#include "platform/host.hpp"
#include "platform/quit.hpp"
#include "system/signals.hpp"
#include "support/fake_host.hpp"

namespace {

// Records what the quit service asks of the host.
class QuitHost : public testsupport::FakeHost {
public:
    // Calls are kept in order, so a test can compare the whole history and not just the last
    // value.
    std::vector<std::uint64_t> FramesEnded;
    std::vector<std::uint64_t> QuitTests;
    void FrameEnded(std::uint64_t frame) override { FramesEnded.push_back(frame); }
    // The time is noted before the answer is given, so tests answered with false are in the list
    // too. The answer itself is an inherited flag that a test sets through host.Quit.
    bool QuitRequested(std::uint64_t now) override {
        QuitTests.push_back(now);
        return Quit;
    }
};

constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
// Every signal InstallSignalHandlers sets: the quit signals and the two it ignores.
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ};

// The quit state, the clock and the signal handlers belong to the process, not to the fixture, so
// they are reset or put back around each test. Without that, one test's request or handler would
// show up in the next.
class Quit : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetCrt();
        platform::ResetQuit();
        platform::SetHost(&host);
        // With a null new action, sigaction only reads the present one. saved[i] belongs to
        // HandledSignals[i], so this loop and the one in TearDown must walk the same array.
        for (std::size_t i = 0; i < std::size(HandledSignals); ++i) sigaction(HandledSignals[i], nullptr, &saved[i]);
    }
    void TearDown() override {
        // The handlers go back first, so a signal that comes during the resets no longer reaches a
        // handler the test installed.
        for (std::size_t i = 0; i < std::size(HandledSignals); ++i) sigaction(HandledSignals[i], &saved[i], nullptr);
        platform::ResetQuit();
        platform::ResetCrt();
        // The host is a member of the fixture and dies with it, so the platform must let go of the
        // pointer here.
        platform::SetHost(nullptr);
    }
    QuitHost host;
    struct sigaction saved[std::size(HandledSignals)] {};
};

TEST_F(Quit, NothingAskedMeansNoQuit) {
    for (std::uint32_t frame = 1; frame <= 1000; ++frame) platform::NoteFrameEnded(frame);
    EXPECT_FALSE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitSignal(), 0);
    EXPECT_EQ(platform::QuitTakenAt(), std::nullopt);
}

TEST_F(Quit, FrameLimitAsksRightAfterThatFrameAndNotBefore) {
    // With limit 7, frames 1 to 6 must leave the answer false and frame 7 must turn it true. Limit
    // 1 skips the inner loop. 65536 is 0 in sixteen bits, so a counter cut to that width would
    // fail.
    for (const std::uint32_t limit : {1u, 2u, 7u, 65536u}) {
        SCOPED_TRACE(limit);
        // Clears the quit the previous limit caused, which would otherwise fail the check before
        // frame 1.
        platform::ResetQuit();
        platform::SetFrameLimit(limit);
        EXPECT_FALSE(platform::QuitRequested()) << "before frame 1";
        for (std::uint32_t frame = 1; frame < limit; ++frame) {
            platform::NoteFrameEnded(frame);
            if (platform::QuitRequested()) {
                ADD_FAILURE() << "quit after frame " << frame;
                // One failure tells enough; going on could print one for each of up to 65535
                // frames.
                break;
            }
        }
        platform::NoteFrameEnded(limit);
        EXPECT_TRUE(platform::QuitRequested());
        EXPECT_EQ(platform::FramesRun(), limit);
    }
}

TEST_F(Quit, FrameLimitCanBeTakenBack) {
    platform::SetFrameLimit(2);
    platform::SetFrameLimit(std::nullopt);
    // Frame 5 is past the withdrawn limit of 2, so a limit still in force would show.
    platform::NoteFrameEnded(5);
    EXPECT_FALSE(platform::QuitRequested());
}

TEST_F(Quit, FramesRunIsTheLastFrameNotedAndTheHostHearsOfEach) {
    EXPECT_EQ(platform::FramesRun(), 0u);
    platform::NoteFrameEnded(1);
    platform::NoteFrameEnded(2);
    platform::NoteFrameEnded(3);
    EXPECT_EQ(platform::FramesRun(), 3u);
    EXPECT_EQ(host.FramesEnded, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(Quit, FrameNumbersAndTheLimitGoPastThirtyTwoBits) {
    // This is 4294967297, whose low 32 bits are 1, and the frame before it has low bits 0. Cut to
    // 32 bits, the two would look like frames 1 and 0.
    constexpr std::uint64_t limit = (std::uint64_t{1} << 32) + 1;
    platform::SetFrameLimit(limit);
    // Frame numbers are taken as given, not counted: two calls are enough to bring FramesRun to
    // 2^32 + 1.
    platform::NoteFrameEnded(limit - 1);
    EXPECT_FALSE(platform::QuitRequested()) << "frame 2^32 is not frame 0";
    platform::NoteFrameEnded(limit);
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(platform::FramesRun(), limit);
    EXPECT_EQ(host.FramesEnded, (std::vector<std::uint64_t>{limit - 1, limit}));
}

TEST_F(Quit, RequestQuitAsksForAQuitWithoutASignal) {
    platform::RequestQuit();
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitSignal(), 0);
}

TEST_F(Quit, TheHostIsAskedWithTheGameTimeNow) {
    // Delay moves the game clock on, so the two tests fall at 55 and at 55 + 20 = 75.
    platform::Delay(55);
    EXPECT_FALSE(platform::QuitRequested());
    platform::Delay(20);
    host.Quit = true;
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(host.QuitTests, (std::vector<std::uint64_t>{55, 75}));
    EXPECT_EQ(platform::QuitTakenAt(), 75u);
}

TEST_F(Quit, QuitTakenAtIsTheGameTimeOfTheFirstTestThatSawIt) {
    platform::Delay(100);
    EXPECT_FALSE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitTakenAt(), std::nullopt);
    // Asked at 100 but first seen at 150, after the next delay: the time kept is that of the test,
    // not of the request.
    platform::RequestQuit();
    platform::Delay(50);
    EXPECT_EQ(platform::QuitTakenAt(), std::nullopt) << "asked, but not yet seen";
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitTakenAt(), 150u);
    platform::Delay(1000);
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitTakenAt(), 150u) << "later tests do not move it";
}

TEST_F(Quit, ResetForgetsEverything) {
    sys::InstallSignalHandlers();
    std::raise(SIGTERM);
    // Three reasons to quit now stand together: the signal, a limit of 1 that frame 4 has passed,
    // and the direct request. The reset must clear each, as any one left over would keep the
    // answer true.
    platform::SetFrameLimit(1);
    platform::NoteFrameEnded(4);
    platform::RequestQuit();
    platform::Delay(10);
    ASSERT_TRUE(platform::QuitRequested());
    platform::ResetQuit();
    EXPECT_FALSE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitSignal(), 0);
    EXPECT_EQ(platform::QuitTakenAt(), std::nullopt);
    EXPECT_EQ(platform::FramesRun(), 0u);
    platform::NoteFrameEnded(1);
    EXPECT_FALSE(platform::QuitRequested()) << "the frame limit is gone too";
}

TEST_F(Quit, EachQuitSignalAsksForAQuitAndIsRemembered) {
    sys::InstallSignalHandlers();
    for (const int sig : QuitSignals) {
        SCOPED_TRACE(sig);
        platform::ResetQuit();
        platform::Delay(5);
        // raise returns only after the handler has run in this thread, so the checks below need no
        // waiting.
        ASSERT_EQ(std::raise(sig), 0);
        EXPECT_TRUE(platform::QuitRequested());
        EXPECT_EQ(platform::QuitSignal(), sig);
        EXPECT_EQ(platform::QuitTakenAt(), platform::GameTime());
    }
}

TEST_F(Quit, AnInterruptAfterAnotherSignalIsOnlyTheFirstInterrupt) {
    for (const int first : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(first);
        // The statement runs in a child process, so a signal that ends the process fails this
        // check and does not take the test program down. Exit code 0 needs both the quit and the
        // first signal still remembered.
        EXPECT_EXIT(
            {
                sys::InstallSignalHandlers();
                std::raise(first);
                std::raise(SIGINT);
                std::_Exit(platform::QuitRequested() && platform::QuitSignal() == first ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Quit, AnInterruptAfterAResetIsTheFirstAgain) {
    // Again in a child, because what a second interrupt does depends on the first being
    // remembered. The reset between the two must make the process outlive the second and note it
    // afresh.
    EXPECT_EXIT(
        {
            sys::InstallSignalHandlers();
            std::raise(SIGINT);
            platform::ResetQuit();
            std::raise(SIGINT);
            std::_Exit(platform::QuitSignal() == SIGINT ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
