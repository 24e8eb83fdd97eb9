// SPDX-License-Identifier: MIT
#pragma once
// Mys: the four words the mouse driver's events are copied into, and the calls to the driver.

#include <cstdint>
#include <string>

namespace input {

// Written whole by MouseHandler at every event, and by the game between events.
inline std::uint16_t MouseX = 0;
inline std::uint16_t MouseY = 0;
inline std::uint16_t MouseButtons = 0;  // bit 0 left, bit 1 right, bit 2 middle
inline std::uint16_t MouseEvent = 0;    // condition mask of the last event; nobody reads it

// Module start-up: the four words are zeroed.
void StartMysModule();

// The four words at a moment, as a snapshot of the machine keeps them.
struct MysWords {
    std::uint16_t X = 0, Y = 0, Buttons = 0, Event = 0;
};
// The four words now.
MysWords KeepMys();
// The four words as kept; the driver is not told.
void RestoreMys(const MysWords& kept);
// Moves the driver's pointer; MouseX and MouseY are the caller's to set.
void SetMousePos(std::uint16_t x, std::uint16_t y);
// Registers MouseHandler for all seven conditions.
void InstallHandler();
// Stops the driver's calls.
void RemoveHandler();
// The event routine: copies what the driver reports and nothing more.
void MouseHandler(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y);
// The base-2 digits of n, at least 7 of them, at most the last 8.
std::string IntToBin(std::uint16_t n);
// True when bit 0 of MouseButtons is set.
bool LeftButton();
// True when bit 1 of MouseButtons is set.
bool RightButton();

}  // namespace input
