#pragma once
// Raketa: a rocket launched by a ship.

#include <cstdint>
#include <span>

#include "objects/bod.hpp"

namespace objects {

// Its own figure and box over the shared Show/Hide contract of Bod.
class Raketa : public Bod {
public:
    // A Raketa at (x, y) in colour c, named "Raketa", not drawn yet.
    Raketa(std::int16_t x, std::int16_t y, std::uint16_t c);

    // Draws the figure in Color.
    void Show() override;
    // Draws the figure in the background colour.
    void Hide() override;
    // Top of the box: Y - 6.
    std::int16_t Top() const override;
    // Bottom of the box: Y.
    std::int16_t Bottom() const override;
    // Right of the box: X + 2.
    std::int16_t Right() const override;
    // Left of the box: X - 2.
    std::int16_t Left() const override;

protected:
    // The figure's primitives in drawing order.
    std::span<const Primitive> Figure() const override;
};

}  // namespace objects
