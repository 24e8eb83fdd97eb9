// SPDX-License-Identifier: MIT
#include "platform/mouse_driver.hpp"

#include "platform/host.hpp"

namespace platform {

namespace {
// Condition bits of the driver's events.
constexpr std::uint16_t Moved = 0x01;
// Indexed by MouseButton: a left press raises 0x02 and its release 0x04, a middle press 0x20 and
// its release 0x40.
constexpr std::uint16_t PressedBits[3] = {0x02, 0x08, 0x20};
constexpr std::uint16_t ReleasedBits[3] = {0x04, 0x10, 0x40};

MouseRoutine routine = nullptr;
std::uint16_t eventMask = 0;
std::uint16_t pointerX = 0;
std::uint16_t pointerY = 0;
std::uint16_t buttons = 0;

// Passes on the one condition raised with the state as stored, so callers must update the position
// or buttons before calling this.
void Raise(std::uint16_t condition) {
    if (routine != nullptr && (eventMask & condition) != 0) routine(condition, buttons, pointerX, pointerY);
}
}  // namespace

void SetEventRoutine(std::uint16_t mask, MouseRoutine newRoutine) {
    eventMask = mask;
    routine = mask != 0 ? newRoutine : nullptr;
}

void SetPointerPosition(std::uint16_t x, std::uint16_t y) {
    pointerX = x;
    pointerY = y;
    // With no host set, only the stored position changes.
    if (HasHost()) CurrentHost().WarpPointer(x, y);
}

void DriverMove(std::uint16_t x, std::uint16_t y) {
    pointerX = x;
    pointerY = y;
    Raise(Moved);
}

void DriverButton(MouseButton button, bool down) {
    const auto index = static_cast<unsigned>(button);
    // Middle has index 2, so its bit is 4: pressed while left (1) is held, it makes the state 5,
    // and releasing left then leaves 4.
    const auto bit = static_cast<std::uint16_t>(1u << index);
    // The driver's own button state: the game clearing its copy does not touch it.
    buttons = static_cast<std::uint16_t>(down ? (buttons | bit) : (buttons & ~bit));
    Raise(down ? PressedBits[index] : ReleasedBits[index]);
}

std::uint16_t DriverX() { return pointerX; }
std::uint16_t DriverY() { return pointerY; }
std::uint16_t DriverButtons() { return buttons; }
std::uint16_t DriverEventMask() { return eventMask; }

void ResetMouseDriver() {
    routine = nullptr;
    eventMask = 0;
    pointerX = pointerY = buttons = 0;
}

MouseDriverSnapshot KeepMouseDriver() {
    return {routine, eventMask, pointerX, pointerY, buttons};
}

// Writes the fields directly, since going through SetPointerPosition would warp the pointer; no
// event is raised either.
void RestoreMouseDriver(const MouseDriverSnapshot& kept) {
    routine = kept.Routine;
    eventMask = kept.EventMask;
    pointerX = kept.X;
    pointerY = kept.Y;
    buttons = kept.Buttons;
}

}  // namespace platform
