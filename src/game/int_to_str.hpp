// SPDX-License-Identifier: MIT
#pragma once
// Decimal text of a number, as every figure on the screen is written.

#include <cstdint>
#include <string>

namespace game {

// "-" for negatives, no leading zeros or spaces; 16-bit values widen with their sign.
std::string IntToStr(std::int32_t value);

}  // namespace game
