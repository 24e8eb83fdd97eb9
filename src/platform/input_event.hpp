// SPDX-License-Identifier: MIT
#pragma once
// One input event as a script or a recording holds it, stamped with game time.

#include <cstdint>

namespace platform {

// What an event does; A and B are its arguments.
enum class EventKind : std::uint8_t {
    Move,      // A = x, B = y: the driver's pointer position
    Down,      // A = button (0 left, 1 right, 2 middle)
    Up,        // A = button
    Key,       // A = character (1..255)
    Extended,  // A = scan code (0..255): ReadKey gives 0, then A
    Quit,      // a quit request (window closed, signal, end of --frames)
};

// One event with its game time and arguments.
struct InputEvent {
    std::uint64_t Time = 0;  // game time in milliseconds
    EventKind Kind = EventKind::Move;
    std::uint16_t A = 0;
    std::uint16_t B = 0;

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace platform
