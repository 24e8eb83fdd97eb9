// SPDX-License-Identifier: MIT
#pragma once
// Raketa: a rocket launched by a ship.

#include <string_view>

#include "objects/kind.hpp"

namespace objects {

// The rocket's name, figure and box.
struct RaketaShape {
    static constexpr std::string_view Name = "Raketa";
    // A narrow dome pointing up, closed by a base line.
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(0, 0, 0, 180, 2, 6),
        Primitive::Line(-2, 0, 2, 0),
    };
    // Exactly the figure's extent.
    static constexpr Box Bounds{.Left = -2, .Top = -6, .Right = 2, .Bottom = 0};
};

// A rocket launched by a ship: a Bod with the rocket's shape.
using Raketa = Kind<RaketaShape>;

}  // namespace objects
