// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "objects/bomba.hpp"
#include "support/game_fixture.hpp"

namespace {

using input::MouseX;
using input::MouseY;

// Checks what one HandleKeys call does with the waiting keys and one Fire call with the pressed
// buttons. Press fills the platform's key queue and Handle empties it, returning the key that is
// left as LastKey; the effects show in MouseX, MouseY, FrameDelay and the host's warps. The Firing
// tests set MouseButtons directly and look at the Bombs and Shots lists and at ShotCount. Both
// fixtures start a game before each test.
class Keys : public testsupport::GameTest {
protected:
    void SetUp() override { StartGame(); }
    void Press(std::initializer_list<int> codes) {
        for (int c : codes) {
            // Codes from 1000 up stand for extended keys: 1072 is pushed as scan code 72. The cast
            // keeps one byte, so 1155 is pushed as 155.
            if (c >= 1000) platform::PushExtendedKey(static_cast<std::uint8_t>(c - 1000));
            else platform::PushKey(static_cast<std::uint8_t>(c));
        }
    }
    std::uint8_t Handle() {
        hra().Keyboard.HandleKeys();
        return hra().Keyboard.LastKey();
    }
};

constexpr int Up = 1072, Down = 1080, Left = 1075, Right = 1077, F1 = 1059;

TEST_F(Keys, TableActsAndLeavesTheNeutralKey) {
    // An arrow moves the pointer by 10. Sideways it stops at 0 and 639, but upwards there is no
    // limit here: 5 - 10 wraps to 65531. The plain codes are the scan codes plus 128, as in 72 +
    // 128 = 200 for Up.
    const struct {
        std::initializer_list<int> keys;
        std::uint16_t x0, y0, x1, y1;
    } cases[] = {
        {{Up}, 100, 100, 100, 90},    {{Down}, 100, 100, 100, 110}, {{Up}, 100, 5, 100, 65531},
        {{Right}, 628, 1, 638, 1},    {{Right}, 629, 1, 639, 1},    {{Right}, 40000, 1, 639, 1},
        {{Left}, 11, 1, 1, 1},        {{Left}, 10, 1, 0, 1},        {{Left}, 0, 1, 0, 1},
        {{F1}, 3, 4, 3, 4},
        // Plain characters with the codes of the extended keys act exactly like them.
        {{200}, 50, 50, 50, 40},      {{208}, 50, 50, 50, 60},      {{205}, 50, 50, 60, 50},
        {{203}, 50, 50, 40, 50},
    };
    for (const auto& c : cases) {
        MouseX = c.x0;
        MouseY = c.y0;
        host.Warps.clear();
        Press(c.keys);
        EXPECT_EQ(Handle(), input::NeutralKey);
        EXPECT_EQ(MouseX, c.x1);
        EXPECT_EQ(MouseY, c.y1);
        // F1 leaves the pointer where it is, so no warp is demanded of it.
        if (*c.keys.begin() != F1) {
            ASSERT_FALSE(host.Warps.empty());
            EXPECT_EQ(host.Warps.back(), std::make_pair(c.x1, c.y1)) << "the driver's pointer follows";
        }
    }
}

TEST_F(Keys, SpeedKeysInBothCasesWithTheLowerBound) {
    EXPECT_EQ(hra().FrameDelay, 55);
    // Each press takes 2 off in either case: 55 - 26 * 2 = 3.
    for (int i = 0; i < 26; ++i) {
        Press({i % 2 ? 'a' : 'A'});
        Handle();
    }
    EXPECT_EQ(hra().FrameDelay, 3);
    Press({'a'});
    Handle();
    EXPECT_EQ(hra().FrameDelay, 1);
    Press({'A'});
    Handle();
    EXPECT_EQ(hra().FrameDelay, 1) << "stays at 1";
    Press({'z'});
    Handle();
    Press({'Z'});
    EXPECT_EQ(Handle(), input::NeutralKey);
    // Two slower keys from the lower bound: 1 + 2 + 2 = 5.
    EXPECT_EQ(hra().FrameDelay, 5);
}

TEST_F(Keys, OnlyTheFirstKeyActsAndTheRestAreReadRaw) {
    // One call acts on the first key and then reads the queue empty, and lastKey is the last code
    // read. So three 'a' take off 2 once (55 to 53), and an Esc counts only when it comes last.
    const struct {
        std::initializer_list<int> keys;
        int lastKey;
        std::int16_t frameDelay;
    } cases[] = {
        {{27}, 27, 55},              // Esc alone stays
        {{27, 'x'}, 'x', 55},        // a later key loses the Esc
        {{'z', 27}, 27, 57},         // a key then Esc ends the game
        {{'a', 'a', 'a'}, 'a', 53},  // the flush is raw: no action, no up-casing
        {{'q', Up}, 72, 55},         // an extended key last leaves its bare scan code
        {{1155}, 27, 55},            // scan code 155 + 128 wraps to Esc
        {{'q'}, 'Q', 55},            // an unknown key stays, up-cased
    };
    for (const auto& c : cases) {
        // The delay carries over between cases, so each starts again from 55.
        hra().FrameDelay = 55;
        Press(c.keys);
        EXPECT_EQ(Handle(), c.lastKey);
        EXPECT_EQ(hra().FrameDelay, c.frameDelay);
        EXPECT_FALSE(platform::KeyPressed());
    }
}

// Moving the helicopter to (200, 150) gives the launch positions fixed numbers to be checked
// against.
class Firing : public testsupport::GameTest {
protected:
    void SetUp() override {
        StartGame();
        // The active helicopter at a known place, as after a pointer move.
        hra().Helicopters.First()->Item->MoveTo(200, 150);
    }
};

TEST_F(Firing, ButtonsLaunchFromTheHelicopterAndAreCleared) {
    // The buttons are bits: 1 drops a bomb and 2 fires a shot, so 3 does both in one call and
    // ShotCount rises by 2.
    input::MouseButtons = 3;
    hra().Keyboard.Fire();
    EXPECT_EQ(input::MouseButtons, 0);
    EXPECT_EQ(hra().ShotCount, 2);
    ASSERT_EQ(hra().Bombs.Count(), 1);
    ASSERT_EQ(hra().Shots.Count(), 1);
    const objects::Bod& bomb = *hra().Bombs.First()->Item;
    const objects::Bod& shot = *hra().Shots.First()->Item;
    EXPECT_EQ(bomb.GetName(), "Bomba");
    EXPECT_EQ(bomb.GetX(), 200);
    // A bomb starts 6 below the helicopter (150 + 6) and a shot 17 to its left (200 - 17 = 183).
    EXPECT_EQ(bomb.GetY(), 156);
    EXPECT_EQ(shot.GetName(), "Strela");
    EXPECT_EQ(shot.GetX(), 183);
    EXPECT_EQ(shot.GetY(), 150);
    EXPECT_FALSE(bomb.IsVisible()) << "new objects are drawn by their first move";
}

TEST_F(Firing, CapsAndTheMiddleButton) {
    // Ten bombs are the limit, so the press below must add neither a bomb nor a count.
    for (int i = 0; i < 10; ++i) hra().Bombs.Append(std::make_unique<objects::Bomba>(1, 1, 2));
    input::MouseButtons = 1;
    hra().Keyboard.Fire();
    EXPECT_EQ(hra().Bombs.Count(), 10);
    EXPECT_EQ(hra().ShotCount, 0);
    // The press is used up even though nothing was launched, so it does not wait for a free place.
    EXPECT_EQ(input::MouseButtons, 0);
    // The middle button's bit launches nothing, but it is cleared like the others.
    input::MouseButtons = 4;
    hra().Keyboard.Fire();
    EXPECT_EQ(hra().ShotCount, 0);
    EXPECT_EQ(hra().Shots.Count(), 0);
    EXPECT_EQ(input::MouseButtons, 0);
}

TEST_F(Firing, AnUndrawnHelicopterLaunchesFromTheCorner) {
    hra().Helicopters.GoTo(1);
    hra().Helicopters.DeleteCurrent();  // the next helicopter has never moved: it is at (0, 0)
    input::MouseButtons = 3;
    hra().Keyboard.Fire();
    EXPECT_EQ(hra().Bombs.First()->Item->GetY(), 6);
    // 0 - 17: the launch position is signed and is not held to the screen.
    EXPECT_EQ(hra().Shots.First()->Item->GetX(), -17);
    EXPECT_EQ(hra().ShotCount, 2);
    // Their first move lies outside the field: removed without ever being drawn.
    hra().Bombs.MoveAll(-5, 5);
    hra().Shots.MoveAll(-10, 0);
    EXPECT_TRUE(hra().Bombs.IsEmpty());
    EXPECT_TRUE(hra().Shots.IsEmpty());
}

}  // namespace
