// SPDX-License-Identifier: MIT
#pragma once
// Klavesnice: the keyboard controller, which also turns the mouse buttons into launches.

#include <cstdint>

#include "platform/pc_keys.hpp"

namespace input {

// The key left when nothing of interest is pending.
constexpr std::uint8_t NeutralKey = 39;
// The key that, left in Key, ends the frame loop.
constexpr std::uint8_t EscKey = platform::pc::Esc;

class Klavesnice {
public:
    // The last key as HandleKeys left it.
    std::uint8_t Key = 0;

    // Sets up the controller with k as its last key.
    void Init(std::uint8_t k);
    // The last key as HandleKeys left it, for the frame loop's test.
    std::uint8_t LastKey() const { return Key; }
    // Acts on the first waiting key and drops the rest; called only when a key is waiting.
    void HandleKeys();
    // Launches a bomb and/or a shot from the first helicopter, then clears MouseButtons.
    void Fire();
};

}  // namespace input
