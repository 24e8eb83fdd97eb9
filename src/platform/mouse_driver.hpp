// SPDX-License-Identifier: MIT
#pragma once
// The mouse driver side: the registered event routine with its condition mask,
// the driver's own pointer position and button state.

#include <cstdint>

namespace platform {

// Event routine: condition mask, button state, x, y.
using MouseRoutine = void (*)(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y);

// Driver function 0Ch: the routine called for events whose condition bits are in mask; mask 0 stops the calls.
void SetEventRoutine(std::uint16_t mask, MouseRoutine routine);
// Driver function 4: sets the driver's pointer position and moves the OS pointer; raises no event.
void SetPointerPosition(std::uint16_t x, std::uint16_t y);

// Machine side, called by the hosts at delivery points on the main thread.
// A button by its bit in the driver's button state.
enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };
// The pointer moved to (x, y): the routine hears of it if its mask asks.
void DriverMove(std::uint16_t x, std::uint16_t y);
// A button went down or up; the event reports the driver's position as it stands.
void DriverButton(MouseButton button, bool down);
// The driver's pointer position and button state, as its next event reports them.
std::uint16_t DriverX();
std::uint16_t DriverY();
std::uint16_t DriverButtons();
// The condition mask of the routine set; 0 when none is.
std::uint16_t DriverEventMask();
// Forgets the routine, the position and the buttons.
void ResetMouseDriver();

// The driver's state at a moment, as a machine snapshot keeps it.
struct MouseDriverSnapshot {
    MouseRoutine Routine = nullptr;
    std::uint16_t EventMask = 0;
    std::uint16_t X = 0, Y = 0;
    std::uint16_t Buttons = 0;
};
// The driver's state now.
MouseDriverSnapshot KeepMouseDriver();
// Puts the driver's state back as kept; the system's pointer is not moved.
void RestoreMouseDriver(const MouseDriverSnapshot& kept);

}  // namespace platform
