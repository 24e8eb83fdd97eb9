// SPDX-License-Identifier: MIT
#pragma once
// Lod: an enemy ship in the sea band.

#include <string_view>

#include "objects/kind.hpp"

namespace objects {

// The ship's name, figure and box.
struct LodShape {
    static constexpr std::string_view Name = "Lod";
    // A hull whose bottom edge lies 10 further left than its top edge, a mast and two stacked boxes.
    static constexpr Primitive Figure[] = {
        Primitive::Line(-25, 0, 25, 0),           // top edge of the hull
        Primitive::Line(-35, 6, 15, 6),           // bottom edge of the hull
        Primitive::Line(-25, 0, -35, 6),          // left end of the hull
        Primitive::Line(25, 0, 15, 6),            // right end of the hull
        Primitive::Line(-10, 0, -10, -20),        // mast
        Primitive::Rectangle(0, -4, 15, 0),       // lower box, standing on the hull
        Primitive::Rectangle(5, -8, 10, -4),      // upper box, standing on the lower one
    };
    // The top edge of the hull and its height only: the mast, the boxes above
    // and the hull's lower left corner take no part in collisions.
    static constexpr Box Bounds{.Left = -25, .Top = 0, .Right = 25, .Bottom = 6};
};

// An enemy ship in the sea band: a Bod with the ship's shape.
using Lod = Kind<LodShape>;

}  // namespace objects
