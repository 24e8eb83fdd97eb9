// SPDX-License-Identifier: MIT
#include "input/klavesnice.hpp"

#include <memory>
#include <utility>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "objects/bomba.hpp"
#include "objects/strela.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/pc_keys.hpp"
#include "platform/wrap16.hpp"

namespace input {

namespace {
using platform::Wrap16;
namespace pc = platform::pc;

constexpr std::uint8_t KeyUp = pc::ControllerCode(pc::Up);
constexpr std::uint8_t KeyDown = pc::ControllerCode(pc::Down);
constexpr std::uint8_t KeyRight = pc::ControllerCode(pc::Right);
constexpr std::uint8_t KeyLeft = pc::ControllerCode(pc::Left);
constexpr std::uint8_t KeyF1 = pc::ControllerCode(pc::F1);
constexpr std::uint8_t KeyFaster = 'A';
constexpr std::uint8_t KeySlower = 'Z';

constexpr std::int16_t MaxBombs = 10;
constexpr std::int16_t MaxShots = 10;

// Runs the action of the first row that matches; false when no row does.
bool Act(std::uint8_t key) {
    game::Hra& hra = game::Game();
    switch (key) {
    case KeyUp:
        // No bound here: below row 10 the word wraps past 65525 on purpose, and the frame loop then puts
        // the pointer on the band's lowest row.
        MouseY = Wrap16<std::uint16_t>(MouseY - 10);
        SetMousePos(MouseX, MouseY);
        return true;
    case KeyDown:
        MouseY = Wrap16<std::uint16_t>(MouseY + 10);
        SetMousePos(MouseX, MouseY);
        return true;
    case KeyRight: {
        const auto limit = static_cast<std::int16_t>(platform::GetMaxX() - 10);
        if (std::cmp_less(MouseX, limit))
            MouseX = Wrap16<std::uint16_t>(MouseX + 10);
        else
            MouseX = static_cast<std::uint16_t>(platform::GetMaxX());
        SetMousePos(MouseX, MouseY);
        return true;
    }
    case KeyLeft:
        MouseX = MouseX > 10 ? Wrap16<std::uint16_t>(MouseX - 10) : 0;
        SetMousePos(MouseX, MouseY);
        return true;
    case KeyF1:
        return true;
    case KeyFaster:
        if (hra.FrameDelay > 1) hra.FrameDelay = Wrap16<std::int16_t>(hra.FrameDelay - 2);
        return true;
    case KeySlower:
        hra.FrameDelay = Wrap16<std::int16_t>(hra.FrameDelay + 2);
        return true;
    default:
        return false;
    }
}
}  // namespace

void Klavesnice::Init(std::uint8_t k) {
    Key = k;
}

void Klavesnice::HandleKeys() {
    Key = platform::ReadKey();
    if (Key == 0)
        // An extended key with scan code 155 wraps to 27 and ends the game like Esc.
        Key = pc::ControllerCode(platform::ReadKey());
    else
        Key = platform::UpCase(Key);
    if (Act(Key)) Key = NeutralKey;
    // Whatever else is waiting is dropped raw; this is how a late Esc gets lost.
    while (platform::KeyPressed()) Key = platform::ReadKey();
}

void Klavesnice::Fire() {
    // The buttons are seen only as MouseButtons stands now, once a frame: a click pressed and released
    // within one frame set the word and cleared it again before this look, and launches nothing.
    game::Hra& hra = game::Game();
    if (LeftButton() && hra.Bombs.Count() < MaxBombs) {
        const objects::Bod& h = *hra.Helicopters.First()->Item;
        hra.Bombs.Append(std::make_unique<objects::Bomba>(h.GetX(), Wrap16<std::int16_t>(h.GetY() + 6), 2));
        hra.ShotCount = Wrap16<std::int16_t>(hra.ShotCount + 1);
    }
    if (RightButton() && hra.Shots.Count() < MaxShots) {
        const objects::Bod& h = *hra.Helicopters.First()->Item;
        hra.Shots.Append(std::make_unique<objects::Strela>(Wrap16<std::int16_t>(h.GetX() - 17), h.GetY(), 12));
        hra.ShotCount = Wrap16<std::int16_t>(hra.ShotCount + 1);
    }
    MouseButtons = 0;
}

}  // namespace input
