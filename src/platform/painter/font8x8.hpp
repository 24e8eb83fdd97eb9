// SPDX-License-Identifier: MIT
#pragma once
// The built-in 8x8 bitmap font: one glyph for each printable ASCII character 32..126.

#include <array>
#include <cstdint>

namespace platform {

// Eight rows, top first; bit 7 of a row is its leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;

// Width and height of every character cell, in pixels.
constexpr int GlyphSize = 8;

// The glyph of ch, or nullptr when the font has none (outside 32..126).
const Glyph8x8* FontGlyph(std::uint8_t ch);

}  // namespace platform
