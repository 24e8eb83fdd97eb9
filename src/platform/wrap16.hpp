// SPDX-License-Identifier: MIT
#pragma once
// The 16-bit wrap: the rules keep their values in 16-bit words, and every sum that may overflow wraps
// on purpose. This is the one place that says how.

#include <concepts>
#include <cstdint>

namespace platform {

// The low 16 bits of value as the 16-bit word T (signed game values, unsigned mouse words): the wrap the
// rules' words make, which C++20 defines for the conversion.
template <typename T = std::int16_t>
    requires std::same_as<T, std::int16_t> || std::same_as<T, std::uint16_t>
constexpr T Wrap16(int value) {
    return static_cast<T>(value);
}

}  // namespace platform
