#pragma once
// Klavesnice: the keyboard controller, which also turns the mouse buttons into launches.

#include <cstdint>

namespace input {

// The key left when nothing of interest is pending.
constexpr std::uint8_t NeutralKey = 39;
constexpr std::uint8_t EscKey = 27;

class Klavesnice {
public:
    // The last key as HandleKeys left it.
    std::uint8_t Key = 0;

    void Init(std::uint8_t k);
    std::uint8_t LastKey() const { return Key; }
    // Acts on the first waiting key and drops the rest; called only when a key is waiting.
    void HandleKeys();
    // Launches a bomb and/or a shot from the first helicopter, then clears MouseButtons.
    void Fire();
};

}  // namespace input
