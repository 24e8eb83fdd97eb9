// SPDX-License-Identifier: MIT
#pragma once
// Screenshots: the framebuffer as an 8-bit indexed PNG in the 16 default colours.

#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/painter/framebuffer.hpp"

namespace run {

// How many pixels make one unit across (X) and down (Y), as a PNG's pHYs chunk says it; a unit that is
// not a length, so only their ratio counts: a pixel is Y:X, width to height.
struct PixelDensity {
    std::uint32_t X = 1;
    std::uint32_t Y = 1;
    bool operator==(const PixelDensity&) const = default;
};

// The density that shows a width x height screen at 4:3, as every monitor of the day showed each mode
// (EGA's 640x350 has pixels taller than wide: 48 across for 35 down, a pixel 35:48); nothing when the
// pixels are square, whose files then stay as they always were.
constexpr std::optional<PixelDensity> ScreenPixelDensity(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // The picture is 4 units wide and 3 high: width / 4 pixels a unit across, height / 3 down.
    const auto x = static_cast<std::uint64_t>(width) * 3;
    const auto y = static_cast<std::uint64_t>(height) * 4;
    if (x == y) return std::nullopt;
    const std::uint64_t common = std::gcd(x, y);
    return PixelDensity{static_cast<std::uint32_t>(x / common), static_cast<std::uint32_t>(y / common)};
}

// Writes screen to path at its own size, each pixel its palette index, with ScreenPixelDensity as its
// pHYs chunk where there is one; false with "PATH: why", and then nothing is left under path.
bool WritePng(const std::string& path, const platform::Framebuffer& screen, std::string& error);

// Reads an 8-bit indexed PNG back into out (its size and indices) and, when asked, its palette as 0xRRGGBB.
bool ReadPngIndices(const std::string& path, platform::Framebuffer& out, std::string& error,
                    std::vector<std::uint32_t>* palette = nullptr);

}  // namespace run
