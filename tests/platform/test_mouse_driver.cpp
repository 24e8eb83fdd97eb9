// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host.hpp"
#include "platform/mouse_driver.hpp"
#include "support/fake_host.hpp"

namespace {

using platform::MouseButton;

// The arguments of one call of an event routine, in their order. The defaulted comparison lets a
// test check a whole sequence of calls at once.
struct Call {
    std::uint16_t Mask, Buttons, X, Y;
    friend bool operator==(const Call&, const Call&) = default;
};

// Lives outside the fixture because the driver takes a plain function, which has no way to reach a
// test object. SetUp has to empty it, or calls from an earlier test would still be in it.
std::vector<Call> calls;
void Record(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    calls.push_back({mask, buttons, x, y});
}

// A second log with its own routine, so a test can tell which of two routines was called.
std::vector<Call> otherCalls;
void RecordOther(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    otherCalls.push_back({mask, buttons, x, y});
}

// The bits of all seven entries in Events together, 0x01 to 0x40.
constexpr std::uint16_t AllEvents = 0x7F;

class MouseDriver : public ::testing::Test {
protected:
    // Routine, mask and buttons are global in the driver, so the reset comes first and each test
    // starts with no routine installed and nothing held.
    void SetUp() override {
        platform::ResetMouseDriver();
        calls.clear();
        otherCalls.clear();
        platform::SetHost(&host);
    }
    // The host is a member of this fixture, so the driver must let go of it before it is
    // destroyed.
    void TearDown() override {
        platform::SetHost(nullptr);
        platform::ResetMouseDriver();
    }
    testsupport::FakeHost host;
};

// One event of each kind, as the driver raises them.
struct Event {
    const char* Name;
    // When true, Raise ignores Button and Down; the move entry fills them in only to complete the
    // row.
    bool IsMove;
    MouseButton Button;
    bool Down;
    // The condition bit the routine should receive for this event, and also the mask bit that lets
    // it through.
    std::uint16_t Bit;
};
constexpr Event Events[] = {
    {"move", true, MouseButton::Left, false, 0x01},
    {"left down", false, MouseButton::Left, true, 0x02},   {"left up", false, MouseButton::Left, false, 0x04},
    {"right down", false, MouseButton::Right, true, 0x08}, {"right up", false, MouseButton::Right, false, 0x10},
    {"middle down", false, MouseButton::Middle, true, 0x20}, {"middle up", false, MouseButton::Middle, false, 0x40},
};

// Turns a table row into the matching driver call. Moves always go to the same point, so a
// repeated one changes no coordinates.
void Raise(const Event& e) {
    if (e.IsMove)
        platform::DriverMove(7, 9);
    else
        platform::DriverButton(e.Button, e.Down);
}

TEST_F(MouseDriver, EachEventKindCarriesItsOwnConditionBit) {
    platform::SetEventRoutine(AllEvents, &Record);
    for (const Event& e : Events) {
        SCOPED_TRACE(e.Name);
        calls.clear();
        Raise(e);
        // An ASSERT, because calls[0] on the next line must not be read when no call came.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Mask, e.Bit);
    }
}

TEST_F(MouseDriver, RoutineIsCalledOnlyForConditionsInItsMask) {
    for (const Event& wanted : Events) {
        SCOPED_TRACE(wanted.Name);
        // Forgets the routine and state of the previous round, so each wanted event starts from
        // the same point.
        platform::ResetMouseDriver();
        calls.clear();
        // Every bit but one, then that one alone.
        for (const std::uint16_t mask : {static_cast<std::uint16_t>(AllEvents & ~wanted.Bit), wanted.Bit}) {
            // For "left down" the mask is first 0x7D, which should let six events through, and
            // then 0x02, which should let just one through.
            platform::SetEventRoutine(mask, &Record);
            EXPECT_EQ(platform::DriverEventMask(), mask);
            calls.clear();
            // Every press in the table is followed by its release, so a pass ends with no button
            // held. A move to the point where the pointer already is still has to raise its event.
            for (const Event& e : Events) Raise(e);
            std::vector<std::uint16_t> seen;
            for (const Call& c : calls) seen.push_back(c.Mask);
            std::vector<std::uint16_t> expected;
            // Built in the same order as the events are raised, so the comparison checks their
            // order as well as which ones came.
            for (const Event& e : Events)
                if ((mask & e.Bit) != 0) expected.push_back(e.Bit);
            EXPECT_EQ(seen, expected) << "mask " << mask;
        }
    }
}

TEST_F(MouseDriver, MaskZeroStopsTheCallsButTheDriverStillTracksState) {
    platform::SetEventRoutine(AllEvents, &Record);
    platform::DriverMove(1, 1);
    ASSERT_EQ(calls.size(), 1u);
    // The routine is still given, so it is the mask alone that silences it.
    platform::SetEventRoutine(0, &Record);
    EXPECT_EQ(platform::DriverEventMask(), 0);
    platform::DriverMove(100, 50);
    platform::DriverButton(MouseButton::Right, true);
    platform::DriverButton(MouseButton::Middle, true);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(platform::DriverX(), 100);
    EXPECT_EQ(platform::DriverY(), 50);
    // Right is 2 and middle is 4, giving 6: both presses were recorded without a call.
    EXPECT_EQ(platform::DriverButtons(), 2 | 4);
}

TEST_F(MouseDriver, ANewRoutineReplacesTheOldOne) {
    platform::SetEventRoutine(AllEvents, &Record);
    // The mask is replaced with the routine and not merged: the left press further down reaches
    // neither log, as 0x01 lets only moves through.
    platform::SetEventRoutine(0x01, &RecordOther);
    platform::DriverMove(3, 4);
    platform::DriverButton(MouseButton::Left, true);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(otherCalls, (std::vector<Call>{{0x01, 0, 3, 4}}));
}

TEST_F(MouseDriver, ButtonStateIsOneBitAButtonAndEventsReportItAfterTheChange) {
    platform::SetEventRoutine(AllEvents, &Record);
    platform::DriverMove(10, 20);
    platform::DriverButton(MouseButton::Left, true);
    platform::DriverButton(MouseButton::Middle, true);
    platform::DriverButton(MouseButton::Right, true);
    platform::DriverButton(MouseButton::Left, false);
    platform::DriverButton(MouseButton::Right, false);
    platform::DriverButton(MouseButton::Middle, false);
    // Buttons holds left as 1, right as 2 and middle as 4. A press already includes its own bit
    // and a release no longer does: with all three held the value is 7, and letting go of left
    // reports 6.
    EXPECT_EQ(calls, (std::vector<Call>{{0x01, 0, 10, 20},
                                        {0x02, 1, 10, 20},
                                        {0x20, 1 | 4, 10, 20},
                                        {0x08, 1 | 2 | 4, 10, 20},
                                        {0x04, 2 | 4, 10, 20},
                                        {0x10, 4, 10, 20},
                                        {0x40, 0, 10, 20}}));
    EXPECT_EQ(platform::DriverButtons(), 0);
}

TEST_F(MouseDriver, PressingAHeldButtonOrReleasingAFreeOneKeepsTheStateAndStillRaisesTheEvent) {
    platform::SetEventRoutine(AllEvents, &Record);
    // Releasing a button that is up leaves 0 and does not wrap or toggle.
    platform::DriverButton(MouseButton::Right, false);
    platform::DriverButton(MouseButton::Right, true);
    platform::DriverButton(MouseButton::Right, true);
    // The second press reports 2 again: the bit is set and not added or flipped, though the
    // routine hears of both presses.
    EXPECT_EQ(calls, (std::vector<Call>{{0x10, 0, 0, 0}, {0x08, 2, 0, 0}, {0x08, 2, 0, 0}}));
}

TEST_F(MouseDriver, AMoveWhileAButtonIsHeldReportsItHeld) {
    platform::SetEventRoutine(AllEvents, &Record);
    platform::DriverButton(MouseButton::Right, true);
    // Both values are beyond the signed 16-bit range, so this fails if coordinates pass through a
    // signed type and are limited there.
    platform::DriverMove(40000, 65535);
    platform::DriverMove(0, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{0x08, 2, 0, 0}, {0x01, 2, 40000, 65535}, {0x01, 2, 0, 1}}));
    EXPECT_EQ(platform::DriverX(), 0);
    EXPECT_EQ(platform::DriverY(), 1);
}

TEST_F(MouseDriver, SetPointerPositionMovesDriverAndOsPointerWithoutAnEvent) {
    platform::SetEventRoutine(AllEvents, &Record);
    platform::DriverMove(5, 6);
    // Drops the call made by the move, so the empty log below speaks for SetPointerPosition alone.
    calls.clear();
    platform::SetPointerPosition(320, 240);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(platform::DriverX(), 320);
    EXPECT_EQ(platform::DriverY(), 240);
    // The host is asked once, with the same coordinates the driver stored.
    EXPECT_EQ(host.Warps, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{320, 240}}));
    // The next button event reports the position just set.
    platform::DriverButton(MouseButton::Left, true);
    EXPECT_EQ(calls, (std::vector<Call>{{0x02, 1, 320, 240}}));
    // Moves by the player are not warps.
    platform::DriverMove(1, 2);
    EXPECT_EQ(host.Warps.size(), 1u);
}

TEST_F(MouseDriver, SetPointerPositionWithoutAHostStillSetsThePosition) {
    // Having no host is allowed here: the warp is skipped and the driver's own position is still
    // updated.
    platform::SetHost(nullptr);
    platform::SetPointerPosition(65535, 12345);
    EXPECT_EQ(platform::DriverX(), 65535);
    EXPECT_EQ(platform::DriverY(), 12345);
}

TEST_F(MouseDriver, ResetForgetsRoutineMaskPositionAndButtons) {
    platform::SetEventRoutine(AllEvents, &Record);
    platform::DriverMove(200, 100);
    platform::DriverButton(MouseButton::Left, true);
    platform::DriverButton(MouseButton::Middle, true);
    // Removes the calls made before the reset, so any entry found later comes from a routine that
    // survived it.
    calls.clear();
    platform::ResetMouseDriver();
    EXPECT_EQ(platform::DriverX(), 0);
    EXPECT_EQ(platform::DriverY(), 0);
    EXPECT_EQ(platform::DriverButtons(), 0);
    EXPECT_EQ(platform::DriverEventMask(), 0);
    platform::DriverMove(1, 1);
    // Raises no call, yet is remembered; the last check of this test depends on that.
    platform::DriverButton(MouseButton::Right, true);
    EXPECT_TRUE(calls.empty());
    // Installed again, the routine sees only the buttons pressed since the reset.
    platform::SetEventRoutine(AllEvents, &Record);
    platform::DriverMove(2, 3);
    // Buttons is 2, the right button alone. The left and middle presses from before the reset
    // would have made it 7.
    EXPECT_EQ(calls, (std::vector<Call>{{0x01, 2, 2, 3}}));
}

}  // namespace
