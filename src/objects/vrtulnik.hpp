// SPDX-License-Identifier: MIT
#pragma once
// Vrtulnik: the player's helicopter.

#include <string_view>

#include "objects/kind.hpp"

namespace objects {

// The helicopter's name, figure and box.
struct VrtulnikShape {
    static constexpr std::string_view Name = "Vrtulnik";
    // A body with the tail boom and tail rotor to its right and the rotor mast and main rotor above it.
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(0, 0, 0, 360, 10, 5),  // body
        Primitive::Line(10, 0, 25, 0),            // tail boom
        Primitive::Ellipse(30, 0, 0, 360, 5, 3),  // tail rotor
        Primitive::Line(0, -5, 0, -8),            // rotor mast
        Primitive::Line(-20, -8, 20, -8),         // main rotor
    };
    // The body's alone: a rocket or an enemy touching only the tail or the rotors
    // does not bring the helicopter down.
    static constexpr Box Bounds{.Left = -10, .Top = -5, .Right = 10, .Bottom = 5};
};

// The player's helicopter: a Bod with the helicopter's shape.
using Vrtulnik = Kind<VrtulnikShape>;

}  // namespace objects
