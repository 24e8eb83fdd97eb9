// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "objects/lod.hpp"
#include "objects/ptak.hpp"
#include "objects/raketa.hpp"
#include "support/game_fixture.hpp"

namespace {

using input::MouseX;
using input::MouseY;

// Checks what one RunFrame leaves behind: the pointer globals, the helicopter's position and
// visibility, LastX and LastY, and the pauses and warps noted by the host. SetUp starts a game
// before each test, with the pointer at (319, 239) and three undrawn helicopters. The tests set
// MouseX or MouseY, push a key or change the lists, then run a frame and read the state through
// hra() and Heli().
class Frame : public testsupport::GameTest {
protected:
    void SetUp() override { StartGame(); }
    // Looked up anew on each call, so after the first helicopter is deleted this gives its
    // successor.
    const objects::Bod& Heli() { return *hra().Helicopters.First()->Item; }
};

TEST_F(Frame, FirstFrameDrawsTheHelicopterAtTheCentreAndPausesFiveTimes) {
    EXPECT_EQ(MouseX, 319);
    EXPECT_EQ(MouseY, 239);
    EXPECT_EQ(hra().Helicopters.Count(), 3);
    EXPECT_FALSE(Heli().IsVisible());
    hra().RunFrame();
    EXPECT_EQ(Heli().GetX(), 319);
    EXPECT_EQ(Heli().GetY(), 239);
    EXPECT_TRUE(Heli().IsVisible());
    EXPECT_EQ(hra().LastX, 319);
    EXPECT_EQ(hra().LastY, 239);
    // Five waits of FrameDelay (55) add up to 275 for a frame.
    EXPECT_EQ(host.Pauses, (std::vector<std::uint16_t>(5, 55)));
    EXPECT_EQ(platform::GetPixel(0, 50), 15);
    EXPECT_EQ(platform::GetPixel(639, 429), 15);
    EXPECT_EQ(platform::GetPixel(319, 239 - 8), 14) << "the main rotor";
}

TEST_F(Frame, PointerIsClampedToTheBandAndTheDriverFollows) {
    const struct {
        std::uint16_t y, clamped;
    } cases[] = {{0, 59}, {58, 59}, {59, 59}, {344, 344}, {345, 344}, {32768, 344}, {65535, 344}};
    // The coordinate is unsigned, so 32768 and 65535 lie below the band and go to 344, not to 59
    // as negative values would.
    for (const auto& c : cases) {
        MouseY = c.y;
        // Earlier warps would hide whether this frame made one: 344 must cause none, 345 at least
        // one.
        host.Warps.clear();
        hra().RunFrame();
        EXPECT_EQ(MouseY, c.clamped) << c.y;
        EXPECT_EQ(Heli().GetY(), c.clamped);
        EXPECT_EQ(host.Warps.empty(), c.y == c.clamped) << c.y;
    }
}

TEST_F(Frame, PointerBeyond32767CountsAsMovedEveryFrame) {
    MouseX = 40000;
    hra().RunFrame();
    // 40000 - 65536 = -25536.
    EXPECT_EQ(Heli().GetX(), -25536) << "the word is taken as a signed coordinate";
    EXPECT_EQ(hra().LastX, -25536);
    platform::Screen().Dirty.Clear();
    hra().RunFrame();
    // Nothing else is on the field, so only the helicopter's redraw can have touched row 239.
    EXPECT_EQ(Heli().GetX(), -25536);
    MouseX = 100;
    hra().RunFrame();
    EXPECT_EQ(Heli().GetX(), 100);
}

TEST_F(Frame, FullListsDrawNoRandomNumbers) {
    platform::Randomize();
    // Seeding again restarts the same sequence, so a single number drawn by RunFrame would make
    // the last Random return a later one.
    const std::uint16_t firstDraw = platform::Random(65535);
    platform::Randomize();
    for (int i = 0; i < 5; ++i) hra().Ships.Append(std::make_unique<objects::Lod>(0, 400, 3));
    for (int i = 0; i < 10; ++i) hra().Birds.Append(std::make_unique<objects::Ptak>(0, 100, 13));
    for (int i = 0; i < 20; ++i) hra().Rockets.Append(std::make_unique<objects::Raketa>(300, 300, 3));
    hra().RunFrame();
    EXPECT_EQ(platform::Random(65535), firstDraw);
}

TEST_F(Frame, TheNextHelicopterWaitsUndrawnAtTheCornerUntilThePointerMoves) {
    hra().RunFrame();
    hra().Helicopters.GoTo(1);
    hra().Helicopters.DeleteCurrent();
    hra().RunFrame();
    EXPECT_EQ(Heli().GetX(), 0);
    EXPECT_EQ(Heli().GetY(), 0);
    EXPECT_FALSE(Heli().IsVisible());
    EXPECT_EQ(hra().LivesShown, 2);
    platform::PushExtendedKey(77);  // Right: the pointer moves, the helicopter follows next frame
    // The helicopter takes the pointer's place before the key is handled, so 319 + 10 = 329
    // reaches it one frame later.
    hra().RunFrame();
    EXPECT_FALSE(Heli().IsVisible());
    hra().RunFrame();
    EXPECT_TRUE(Heli().IsVisible());
    EXPECT_EQ(Heli().GetX(), 329);
}

}  // namespace
