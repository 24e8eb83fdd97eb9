// SPDX-License-Identifier: MIT
#pragma once
// The screen's fingerprint as traces carry it.

#include <cstdint>
#include <string>

#include "platform/painter/framebuffer.hpp"

namespace run {

// XXH3-64 (seed 0) of the palette indices, one byte a pixel, row by row from the top-left.
std::uint64_t ScreenHash(const platform::Framebuffer& screen);
// The hash as 16 lowercase hex digits, leading zeros kept.
std::string HashHex(std::uint64_t hash);

}  // namespace run
