// SPDX-License-Identifier: MIT
#pragma once
// Ptak: an enemy bird in the sky band.

#include <string_view>

#include "objects/kind.hpp"

namespace objects {

// The bird's name, figure and box.
struct PtakShape {
    static constexpr std::string_view Name = "Ptak";
    // Two arches side by side that meet at the reference point.
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(-8, 0, 0, 180, 8, 5),
        Primitive::Ellipse(8, 0, 0, 180, 8, 5),
    };
    // Exactly the figure's extent.
    static constexpr Box Bounds{.Left = -16, .Top = -5, .Right = 16, .Bottom = 0};
};

// An enemy bird in the sky band: a Bod with the bird's shape.
using Ptak = Kind<PtakShape>;

}  // namespace objects
