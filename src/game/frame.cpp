// SPDX-License-Identifier: MIT
// The game's set-up, its frame and its tear-down.

#include <memory>
#include <utility>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "objects/lod.hpp"
#include "objects/ptak.hpp"
#include "objects/raketa.hpp"
#include "objects/vrtulnik.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/random.hpp"
#include "platform/wrap16.hpp"

namespace game {

namespace {
constexpr std::int16_t MaxShips = 5;
constexpr std::int16_t MaxBirds = 10;
constexpr std::int16_t MaxRockets = 20;

// A launch happens when Random(100) is at most its limit: 6, 7 and 21 chances in 100.
constexpr std::uint16_t LaunchDraw = 100;
constexpr std::uint16_t ShipLaunchLimit = 5;
constexpr std::uint16_t BirdLaunchLimit = 6;
constexpr std::uint16_t RocketLaunchLimit = 20;

// The colours the new objects are made in.
constexpr std::int16_t HelicopterColour = 14;
constexpr std::int16_t ShipColour = 3;
constexpr std::int16_t BirdColour = 13;
constexpr std::int16_t RocketColour = 3;

// How far each list steps in its frame's sweep: dx to the right, dy downwards.
struct Step {
    std::int16_t Dx;
    std::int16_t Dy;
};
constexpr Step BombStep{-5, 5};     // down and to the left
constexpr Step ShotStep{-10, 0};    // to the left
constexpr Step RocketStep{7, -6};   // up and to the right
constexpr Step ShipStep{6, 0};      // to the right
constexpr Step BirdStep{9, 0};      // to the right

// Each pause is taken as an unsigned count of milliseconds, whatever the sign of FrameDelay.
void Pause(std::int16_t frameDelay) {
    platform::Delay(platform::Wrap16<std::uint16_t>(frameDelay));
}
}  // namespace

void Hra::SetUpGame() {
    using namespace input;
    InstallHandler();
    MouseX = static_cast<std::uint16_t>(platform::GetMaxX() / 2);
    MouseY = static_cast<std::uint16_t>(platform::GetMaxY() / 2);
    SetMousePos(MouseX, MouseY);
    LastX = 0;
    LastY = 0;
    Helicopters.Init();
    Bombs.Init();
    Shots.Init();
    Ships.Init();
    Rockets.Init();
    Birds.Init();
    Keyboard.Init(NeutralKey);
    for (LivesShown = 1; LivesShown <= 3; ++LivesShown)
        Helicopters.Append(std::make_unique<objects::Vrtulnik>(0, 0, HelicopterColour));
    // The loop leaves one past the end; the score line starts from three lives.
    LivesShown = 3;
}

void Hra::RunFrame() {
    using namespace input;
    platform::SetColor(15);
    platform::Line(0, FieldTop, platform::GetMaxX(), FieldTop);
    platform::Line(0, FieldBottom, platform::GetMaxX(), FieldBottom);

    UpdateScore();

    // MouseX and MouseY are read afresh at every use, as the driver may change them at any time.
    if (std::cmp_less(MouseY, HeliMinY)) {
        MouseY = static_cast<std::uint16_t>(HeliMinY);
        SetMousePos(MouseX, MouseY);
    }
    // A MouseY that an arrow key wrapped past 65525 compares as a whole number, so it counts as below
    // the band and lands on the band's lowest row.
    if (std::cmp_greater(MouseY, HeliMaxY)) {
        MouseY = static_cast<std::uint16_t>(HeliMaxY);
        SetMousePos(MouseX, MouseY);
    }
    // A MouseX of 32768 or more never equals its signed copy, so it counts as a move every frame.
    // The helicopter follows only a pointer that moved: after one is lost, the next waits undrawn at
    // (0, 0) until the pointer moves, and the bombs and shots Fire launches from it meanwhile start
    // outside the field, are removed at their first move and still count as fired. Intended.
    if (std::cmp_not_equal(MouseX, LastX) || std::cmp_not_equal(MouseY, LastY)) {
        Helicopters.GoTo(1);
        Helicopters.CurrentNode()->Item->MoveTo(platform::Wrap16(MouseX), platform::Wrap16(MouseY));
    }
    LastX = platform::Wrap16(MouseX);
    LastY = platform::Wrap16(MouseY);

    if (MouseButtons != 0) Keyboard.Fire();
    if (platform::KeyPressed()) Keyboard.HandleKeys();

    // Launches: each condition is tested only when the ones before it held, so a random
    // number is drawn only when its test is reached.
    if (Ships.Count() < MaxShips && platform::Random(LaunchDraw) <= ShipLaunchLimit) {
        const auto y = platform::Wrap16(SeaTop + platform::Random(static_cast<std::uint16_t>(ShipSpan)));
        Ships.Append(std::make_unique<objects::Lod>(0, y, ShipColour));
        EnemyCount = platform::Wrap16(EnemyCount + 1);
    }
    if (Birds.Count() < MaxBirds && platform::Random(LaunchDraw) <= BirdLaunchLimit) {
        const auto y = platform::Wrap16(BirdTop + platform::Random(static_cast<std::uint16_t>(BirdSpan)));
        Birds.Append(std::make_unique<objects::Ptak>(0, y, BirdColour));
        EnemyCount = platform::Wrap16(EnemyCount + 1);
    }
    if (Rockets.Count() < MaxRockets && platform::Random(LaunchDraw) <= RocketLaunchLimit && !Ships.IsEmpty()) {
        Ships.GoTo(platform::Wrap16(platform::Random(static_cast<std::uint16_t>(Ships.Count())) + 1));
        const objects::Bod& ship = *Ships.CurrentNode()->Item;
        Rockets.Append(std::make_unique<objects::Raketa>(ship.GetX(), ship.GetY(), RocketColour));
    }

    Pause(FrameDelay);
    Bombs.MoveAll(BombStep.Dx, BombStep.Dy);
    Pause(FrameDelay);
    Shots.MoveAll(ShotStep.Dx, ShotStep.Dy);
    Pause(FrameDelay);
    Rockets.MoveAll(RocketStep.Dx, RocketStep.Dy);
    Shots.Collide(Birds);
    Bombs.Collide(Ships);
    Rockets.Collide(Helicopters);
    Helicopters.Collide(Ships);
    Helicopters.Collide(Birds);
    Pause(FrameDelay);
    Ships.MoveAll(ShipStep.Dx, ShipStep.Dy);
    Pause(FrameDelay);
    Birds.MoveAll(BirdStep.Dx, BirdStep.Dy);
}

void Hra::TearDownGame() {
    Helicopters.HideAll();
    Bombs.HideAll();
    Shots.HideAll();
    Ships.HideAll();
    Rockets.HideAll();
    Birds.HideAll();
    Helicopters.Done();
    Bombs.Done();
    Shots.Done();
    Ships.Done();
    Rockets.Done();
    Birds.Done();
    input::RemoveHandler();
}

}  // namespace game
