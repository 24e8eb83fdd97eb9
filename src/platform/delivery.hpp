// SPDX-License-Identifier: MIT
#pragma once
// Handing one input event to the machine: the mouse driver or the keyboard buffer.

#include <cstdint>
#include <functional>

#include "platform/input_event.hpp"

namespace platform {

// Delivers the event now; its Time is the game time at which the game receives it.
void DeliverEvent(const InputEvent& event);
// Delivers a move to (x, y), stamped time, unless the driver's pointer already stands there; true when delivered.
bool DeliverMove(std::uint64_t time, std::uint16_t x, std::uint16_t y);
// Sees every delivered event (the recorder); an empty function stops it.
void SetDeliveryObserver(std::function<void(const InputEvent&)> observer);

}  // namespace platform
