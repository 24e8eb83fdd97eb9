#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/crt.hpp"
#include "platform/host.hpp"
#include "platform/quit.hpp"
#include "support/fake_host.hpp"

namespace {

// Records what the quit service asks of the host.
class QuitHost : public testsupport::FakeHost {
public:
    std::vector<std::uint32_t> FramesEnded;
    std::vector<std::uint64_t> QuitTests;
    void FrameEnded(std::uint32_t frame) override { FramesEnded.push_back(frame); }
    bool QuitRequested(std::uint64_t now) override {
        QuitTests.push_back(now);
        return Quit;
    }
};

constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

class Quit : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetCrt();
        platform::ResetQuit();
        platform::SetHost(&host);
        for (std::size_t i = 0; i < std::size(QuitSignals); ++i) sigaction(QuitSignals[i], nullptr, &saved[i]);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(QuitSignals); ++i) sigaction(QuitSignals[i], &saved[i], nullptr);
        platform::ResetQuit();
        platform::ResetCrt();
        platform::SetHost(nullptr);
    }
    QuitHost host;
    struct sigaction saved[std::size(QuitSignals)] {};
};

TEST_F(Quit, NothingAskedMeansNoQuit) {
    for (std::uint32_t frame = 1; frame <= 1000; ++frame) platform::NoteFrameEnded(frame);
    EXPECT_FALSE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitSignal(), 0);
    EXPECT_EQ(platform::QuitTakenAt(), std::nullopt);
}

TEST_F(Quit, FrameLimitAsksRightAfterThatFrameAndNotBefore) {
    for (const std::uint32_t limit : {1u, 2u, 7u, 65536u}) {
        SCOPED_TRACE(limit);
        platform::ResetQuit();
        platform::SetFrameLimit(limit);
        EXPECT_FALSE(platform::QuitRequested()) << "before frame 1";
        for (std::uint32_t frame = 1; frame < limit; ++frame) {
            platform::NoteFrameEnded(frame);
            if (platform::QuitRequested()) {
                ADD_FAILURE() << "quit after frame " << frame;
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
    platform::NoteFrameEnded(5);
    EXPECT_FALSE(platform::QuitRequested());
}

TEST_F(Quit, FramesRunIsTheLastFrameNotedAndTheHostHearsOfEach) {
    EXPECT_EQ(platform::FramesRun(), 0u);
    platform::NoteFrameEnded(1);
    platform::NoteFrameEnded(2);
    platform::NoteFrameEnded(3);
    EXPECT_EQ(platform::FramesRun(), 3u);
    EXPECT_EQ(host.FramesEnded, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(Quit, RequestQuitAsksForAQuitWithoutASignal) {
    platform::RequestQuit();
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitSignal(), 0);
}

TEST_F(Quit, TheHostIsAskedWithTheGameTimeNow) {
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
    platform::InstallSignalHandlers();
    std::raise(SIGTERM);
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
    platform::InstallSignalHandlers();
    for (const int sig : QuitSignals) {
        SCOPED_TRACE(sig);
        platform::ResetQuit();
        platform::Delay(5);
        ASSERT_EQ(std::raise(sig), 0);
        EXPECT_TRUE(platform::QuitRequested());
        EXPECT_EQ(platform::QuitSignal(), sig);
        EXPECT_EQ(platform::QuitTakenAt(), platform::GameTime());
    }
}

TEST_F(Quit, TheFirstSignalIsTheOneRemembered) {
    platform::InstallSignalHandlers();
    std::raise(SIGTERM);
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    EXPECT_EQ(platform::QuitSignal(), SIGTERM);
}

// The cases that may end the process run in a child.
TEST_F(Quit, ASecondInterruptEndsAtOnce) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(Quit, ASecondInterruptEndsAtOnceWhateverCameBetween) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(Quit, AnInterruptAfterAnotherSignalIsOnlyTheFirstInterrupt) {
    for (const int first : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(first);
        EXPECT_EXIT(
            {
                platform::InstallSignalHandlers();
                std::raise(first);
                std::raise(SIGINT);
                std::_Exit(platform::QuitRequested() && platform::QuitSignal() == first ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Quit, AnInterruptAfterAResetIsTheFirstAgain) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            std::raise(SIGINT);
            platform::ResetQuit();
            std::raise(SIGINT);
            std::_Exit(platform::QuitSignal() == SIGINT ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
