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
        Helicopters.Append(std::make_unique<objects::Vrtulnik>(0, 0, 14));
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
    if (Ships.Count() < MaxShips && platform::Random(100) <= 5) {
        const auto y = platform::Wrap16(SeaTop + platform::Random(static_cast<std::uint16_t>(ShipSpan)));
        Ships.Append(std::make_unique<objects::Lod>(0, y, 3));
        EnemyCount = platform::Wrap16(EnemyCount + 1);
    }
    if (Birds.Count() < MaxBirds && platform::Random(100) <= 6) {
        const auto y = platform::Wrap16(BirdTop + platform::Random(static_cast<std::uint16_t>(BirdSpan)));
        Birds.Append(std::make_unique<objects::Ptak>(0, y, 13));
        EnemyCount = platform::Wrap16(EnemyCount + 1);
    }
    if (Rockets.Count() < MaxRockets && platform::Random(100) <= 20 && !Ships.IsEmpty()) {
        Ships.GoTo(platform::Wrap16(platform::Random(static_cast<std::uint16_t>(Ships.Count())) + 1));
        const objects::Bod& ship = *Ships.CurrentNode()->Item;
        Rockets.Append(std::make_unique<objects::Raketa>(ship.GetX(), ship.GetY(), 3));
    }

    Pause(FrameDelay);
    Bombs.MoveAll(-5, 5);
    Pause(FrameDelay);
    Shots.MoveAll(-10, 0);
    Pause(FrameDelay);
    Rockets.MoveAll(7, -6);
    Shots.Collide(Birds);
    Bombs.Collide(Ships);
    Rockets.Collide(Helicopters);
    Helicopters.Collide(Ships);
    Helicopters.Collide(Birds);
    Pause(FrameDelay);
    Ships.MoveAll(6, 0);
    Pause(FrameDelay);
    Birds.MoveAll(9, 0);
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
