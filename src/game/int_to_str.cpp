// SPDX-License-Identifier: MIT
#include "game/int_to_str.hpp"

namespace game {

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace game
