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
enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };
void DriverMove(std::uint16_t x, std::uint16_t y);
void DriverButton(MouseButton button, bool down);
std::uint16_t DriverX();
std::uint16_t DriverY();
std::uint16_t DriverButtons();
std::uint16_t DriverEventMask();
// Forgets the routine, the position and the buttons.
void ResetMouseDriver();

}  // namespace platform
