#include "input/klavesnice.hpp"

#include <memory>
#include <utility>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "objects/bomba.hpp"
#include "objects/strela.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"

namespace input {

namespace {
constexpr std::uint8_t KeyUp = 200;
constexpr std::uint8_t KeyDown = 208;
constexpr std::uint8_t KeyRight = 205;
constexpr std::uint8_t KeyLeft = 203;
constexpr std::uint8_t KeyF1 = 187;
constexpr std::uint8_t KeyFaster = 'A';
constexpr std::uint8_t KeySlower = 'Z';

constexpr std::int16_t MaxBombs = 10;
constexpr std::int16_t MaxShots = 10;

std::uint16_t Wrap16(int value) {
    return static_cast<std::uint16_t>(value);
}

std::int16_t Inc16(std::int16_t value, int by) {
    return static_cast<std::int16_t>(value + by);
}

// Runs the action of the first row that matches; false when no row does.
bool Act(std::uint8_t key) {
    game::Hra& hra = game::Game();
    switch (key) {
    case KeyUp:
        // No bound here: the frame loop brings MouseY back into the band.
        MouseY = Wrap16(MouseY - 10);
        SetMousePos(MouseX, MouseY);
        return true;
    case KeyDown:
        MouseY = Wrap16(MouseY + 10);
        SetMousePos(MouseX, MouseY);
        return true;
    case KeyRight: {
        const auto limit = static_cast<std::int16_t>(platform::GetMaxX() - 10);
        if (std::cmp_less(MouseX, limit))
            MouseX = Wrap16(MouseX + 10);
        else
            MouseX = static_cast<std::uint16_t>(platform::GetMaxX());
        SetMousePos(MouseX, MouseY);
        return true;
    }
    case KeyLeft:
        MouseX = MouseX > 10 ? Wrap16(MouseX - 10) : 0;
        SetMousePos(MouseX, MouseY);
        return true;
    case KeyF1:
        return true;
    case KeyFaster:
        if (hra.FrameDelay > 1) hra.FrameDelay = Inc16(hra.FrameDelay, -2);
        return true;
    case KeySlower:
        hra.FrameDelay = Inc16(hra.FrameDelay, 2);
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
        Key = static_cast<std::uint8_t>((platform::ReadKey() + 128) % 256);
    else
        Key = platform::UpCase(Key);
    if (Act(Key)) Key = NeutralKey;
    // Whatever else is waiting is dropped raw; this is how a late Esc gets lost.
    while (platform::KeyPressed()) Key = platform::ReadKey();
}

void Klavesnice::Fire() {
    game::Hra& hra = game::Game();
    if (LeftButton() && hra.Bombs.Count() < MaxBombs) {
        const objects::Bod& h = *hra.Helicopters.First()->Item;
        hra.Bombs.Append(std::make_unique<objects::Bomba>(h.GetX(), Inc16(h.GetY(), 6), 2));
        hra.ShotCount = Inc16(hra.ShotCount, 1);
    }
    if (RightButton() && hra.Shots.Count() < MaxShots) {
        const objects::Bod& h = *hra.Helicopters.First()->Item;
        hra.Shots.Append(std::make_unique<objects::Strela>(Inc16(h.GetX(), -17), h.GetY(), 12));
        hra.ShotCount = Inc16(hra.ShotCount, 1);
    }
    MouseButtons = 0;
}

}  // namespace input
