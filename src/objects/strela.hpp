// SPDX-License-Identifier: MIT
#pragma once
// Strela: a shot fired by the helicopter.

#include <string_view>

#include "objects/kind.hpp"

namespace objects {

// The shot's name, figure and box.
struct StrelaShape {
    static constexpr std::string_view Name = "Strela";
    // A flat dome pointing left, closed by a vertical line, with a tail to the right.
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(0, 0, 90, 270, 6, 2),
        Primitive::Line(0, -2, 0, 2),
        Primitive::Line(0, 0, 6, 0),
    };
    // Exactly the figure's extent.
    static constexpr Box Bounds{.Left = -6, .Top = -2, .Right = 6, .Bottom = 2};
};

// A shot fired by the helicopter: a Bod with the shot's shape.
using Strela = Kind<StrelaShape>;

}  // namespace objects
