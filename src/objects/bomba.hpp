// SPDX-License-Identifier: MIT
#pragma once
// Bomba: a bomb dropped by the helicopter.

#include <string_view>

#include "objects/kind.hpp"

namespace objects {

// The bomb's name, figure and box.
struct BombaShape {
    static constexpr std::string_view Name = "Bomba";
    // A narrow dome pointing down, closed by a top line.
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(0, 0, 180, 360, 2, 6),
        Primitive::Line(-2, 0, 2, 0),
    };
    // Exactly the figure's extent.
    static constexpr Box Bounds{.Left = -2, .Top = 0, .Right = 2, .Bottom = 6};
};

// A bomb dropped by the helicopter: a Bod with the bomb's shape.
using Bomba = Kind<BombaShape>;

}  // namespace objects
