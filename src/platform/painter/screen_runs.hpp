// SPDX-License-Identifier: MIT
#pragma once
// A screen's pixels packed as runs of one colour, for the machine's snapshots: the game's screen is mostly
// the background, its figures thin lines, so a whole VGA screen packs into a few kilobytes.

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The pixels as runs: palette indices 0..15 in one byte per run of up to 15 pixels, longer runs with their
// length after; any other byte value stores the pixels as they are.
std::vector<std::uint8_t> PackRuns(std::span<const std::uint8_t> pixels);
// Unpacks what PackRuns made of exactly pixels.size() pixels into pixels; false (pixels unspecified) when
// packed is not such a packing.
bool UnpackRuns(std::span<const std::uint8_t> packed, std::span<std::uint8_t> pixels);

}  // namespace platform
