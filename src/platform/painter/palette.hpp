// SPDX-License-Identifier: MIT
#pragma once
// The 16 default colours of the screen, by palette index: what every picture of the framebuffer shows.

#include <array>
#include <cstdint>

namespace platform {

// Each colour as 0xRRGGBB; index 0 is the background.
inline constexpr std::array<std::uint32_t, 16> DefaultPalette{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace platform
