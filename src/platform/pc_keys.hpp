// SPDX-License-Identifier: MIT
#pragma once
// The PC's keys as the game, the scripts and the hosts name them: the scan codes of the extended keys, the
// control characters, and the code the keyboard controller makes of an extended key.

#include <cstdint>

#include "platform/input_event.hpp"

namespace platform::pc {

// Scan codes of the extended keys: ReadKey gives 0, then one of these.
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t End = 79;
constexpr std::uint8_t PgUp = 73;
constexpr std::uint8_t PgDn = 81;
constexpr std::uint8_t Ins = 82;
constexpr std::uint8_t Del = 83;
constexpr std::uint8_t F1 = 59;
constexpr std::uint8_t F2 = 60;
constexpr std::uint8_t F3 = 61;
constexpr std::uint8_t F4 = 62;
constexpr std::uint8_t F5 = 63;
constexpr std::uint8_t F6 = 64;
constexpr std::uint8_t F7 = 65;
constexpr std::uint8_t F8 = 66;
constexpr std::uint8_t F9 = 67;
constexpr std::uint8_t F10 = 68;

// Control characters, which ReadKey gives as they are.
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Esc = 27;
constexpr std::uint8_t Space = 32;

// The keyboard controller's code for the extended key with this scan code: the scan code plus 128, kept
// in 8 bits, so that Up (72) is 200. The sum wraps on purpose: scan code 155 becomes 27, the code of Esc.
constexpr std::uint8_t ControllerCode(std::uint8_t scan) {
    return static_cast<std::uint8_t>((scan + 128) % 256);
}

// One keystroke as the keyboard buffer holds it: Kind is EventKind::Key for a character, EventKind::Extended
// for an extended key's scan code.
struct Keystroke {
    EventKind Kind = EventKind::Key;
    std::uint8_t Code = 0;

    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

}  // namespace platform::pc
