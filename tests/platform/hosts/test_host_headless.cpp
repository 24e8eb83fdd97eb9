// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/crt.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/quit.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;

// Plays scripted input events into a HeadlessHost and checks what the game side would see through
// the platform's functions. A test first calls Start, which resets the shared state and installs
// the host; then Delay, NoteFrameEnded and WaitForInput move game time and frames on. What arrived
// is read back from the keyboard queue, the mouse driver, the quit state and this list of masks,
// which is global because the event routine is a plain function with no object to write to.
std::vector<std::uint16_t> seenMasks;
void Routine(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    seenMasks.push_back(mask);
    (void)buttons, (void)x, (void)y;
}

class Headless : public ::testing::Test {
protected:
    // Resets before the new host is installed, so keys, buttons or a quit left by the test before
    // can't show up here. With framesGiven the end of the script no longer ends the game.
    void Start(std::vector<InputEvent> events, bool framesGiven = false) {
        platform::ResetCrt();
        platform::ResetQuit();
        platform::ResetMouseDriver();
        seenMasks.clear();
        host = std::make_unique<platform::HeadlessHost>(std::move(events), framesGiven);
        platform::SetHost(host.get());
    }
    // Runs before the fixture's members are destroyed, so the platform has let go of the raw
    // pointer by the time host frees the object.
    void TearDown() override { platform::SetHost(nullptr); }
    std::unique_ptr<platform::HeadlessHost> host;
};

InputEvent Key(std::uint64_t t, std::uint8_t c) { return {t, EventKind::Key, c, 0}; }

TEST_F(Headless, DelayDeliversExactlyTheEventsInsideItsSpan) {
    Start({Key(0, 'a'), Key(54, 'b'), Key(55, 'c'), Key(109, 'd'), Key(110, 'e')});
    // A delay covers its start but not its end: 0 to 55 takes the stamps 0 and 54, and 55 waits
    // for the next call.
    platform::Delay(55);
    EXPECT_EQ(platform::KeystrokesWaiting(), 2);
    platform::Delay(55);
    EXPECT_EQ(platform::KeystrokesWaiting(), 4);
    // Delay(0) delivers nothing, even an event stamped with the current time.
    platform::Delay(0);
    EXPECT_EQ(platform::KeystrokesWaiting(), 4);
    // Moves the end of the span to 111, which at last takes in the event stamped 110.
    platform::Delay(1);
    EXPECT_EQ(platform::KeystrokesWaiting(), 5);
    std::string order;
    while (platform::KeyPressed()) order += static_cast<char>(platform::ReadKey());
    EXPECT_EQ(order, "abcde");
}

TEST_F(Headless, MouseEventsReachTheRoutineByMaskAndCarryTheDriverState) {
    Start({{0, EventKind::Move, 10, 20}, {1, EventKind::Down, 0, 0}, {2, EventKind::Down, 1, 0},
           {3, EventKind::Up, 0, 0}, {4, EventKind::Down, 2, 0}, {5, EventKind::Up, 2, 0}, {6, EventKind::Up, 1, 0}});
    platform::SetEventRoutine(0x7F, &Routine);
    platform::Delay(3);
    EXPECT_EQ(platform::DriverX(), 10);
    EXPECT_EQ(platform::DriverY(), 20);
    // Three is bit 0 for button 0 plus bit 1 for button 1, both down after the events at 0, 1 and
    // 2.
    EXPECT_EQ(platform::DriverButtons(), 3);
    // A routine with mask 0 is never called.
    platform::SetEventRoutine(0, &Routine);
    // The last four events still change the driver's buttons, although no mask is added to the
    // list.
    platform::Delay(10);
    EXPECT_EQ(seenMasks, (std::vector<std::uint16_t>{1, 2, 8}));
    EXPECT_EQ(platform::DriverButtons(), 0);
}

TEST_F(Headless, RoutineSeesOnlyConditionsInItsMask) {
    Start({{0, EventKind::Move, 1, 1}, {0, EventKind::Down, 0, 0}, {0, EventKind::Up, 0, 0}});
    platform::SetEventRoutine(0x04, &Routine);
    platform::Delay(1);
    EXPECT_EQ(seenMasks, (std::vector<std::uint16_t>{4}));
}

TEST_F(Headless, SetPointerPositionRaisesNoEventButMovesTheDriver) {
    Start({{5, EventKind::Down, 1, 0}});
    platform::SetEventRoutine(0x7F, &Routine);
    platform::SetPointerPosition(300, 200);
    EXPECT_TRUE(seenMasks.empty());
    platform::Delay(10);
    // The Down event's 1 is a button number and not a coordinate, so the position set above stays.
    EXPECT_EQ(platform::DriverX(), 300);
    EXPECT_EQ(platform::DriverY(), 200);
}

TEST_F(Headless, EndsAfterTheFrameThatReadTheLastKeys) {
    Start({Key(100, 'a')});
    platform::NoteFrameEnded(1);
    EXPECT_FALSE(platform::QuitRequested());
    // Delivers the key at 100 but leaves it unread, which is enough to hold the end back for
    // another frame.
    platform::Delay(275);
    platform::NoteFrameEnded(2);
    EXPECT_FALSE(platform::QuitRequested()) << "the key is still waiting";
    platform::ReadKey();
    platform::NoteFrameEnded(3);
    EXPECT_TRUE(platform::QuitRequested());
}

TEST_F(Headless, FramesGivenOverridesTheEndOfTheScript) {
    // An empty script is over from the start, so without framesGiven the first frame's end would
    // already quit.
    Start({}, true);
    platform::SetFrameLimit(3);
    platform::NoteFrameEnded(1);
    EXPECT_FALSE(platform::QuitRequested());
    platform::NoteFrameEnded(3);
    EXPECT_TRUE(platform::QuitRequested());
}

TEST_F(Headless, ScriptedQuitIsTakenOnceGameTimeReachesIt) {
    Start({{300, EventKind::Quit, 0, 0}, Key(400, 'x')}, true);
    platform::Delay(275);
    EXPECT_FALSE(platform::QuitRequested());
    // Reaches exactly 300. A key with that stamp would still wait for the next delay, but a quit
    // is taken at the end itself.
    platform::Delay(25);
    EXPECT_TRUE(platform::QuitRequested()) << "a quit at exactly the loop test's time counts";
    EXPECT_EQ(platform::QuitTakenAt(), 300u);
}

TEST_F(Headless, AScriptedQuitStillToComeKeepsTheGameRunning) {
    Start({Key(0, 'a'), {1000, EventKind::Quit, 0, 0}});
    platform::Delay(275);
    platform::ReadKey();
    platform::NoteFrameEnded(1);
    EXPECT_FALSE(platform::QuitRequested()) << "the end of the script is the quit, not the last key";
    platform::Delay(725);
    platform::NoteFrameEnded(2);
    EXPECT_TRUE(platform::QuitRequested());
}

TEST_F(Headless, WaitForInputJumpsToTheNextEventAndStopsWhenNoneIsLeft) {
    Start({{5000, EventKind::Move, 1, 2}, Key(5000, 'q'), Key(6000, 'r')});
    platform::WaitForInput();
    EXPECT_EQ(platform::GameTime(), 5000u);
    EXPECT_EQ(platform::KeystrokesWaiting(), 1) << "events due together arrive together";
    // The unread 'q' doesn't satisfy this wait: time still jumps on to the next event.
    platform::WaitForInput();
    EXPECT_EQ(platform::GameTime(), 6000u);
    EXPECT_FALSE(platform::QuitRequested());
    platform::WaitForInput();
    EXPECT_TRUE(platform::QuitRequested());
}

}  // namespace
