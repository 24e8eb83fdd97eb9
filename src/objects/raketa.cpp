/*
 * Gives the rocket its outline and a bounding box of the same extent, both relative to the
 * midpoint of its base, (X, Y).
 */
#include "objects/raketa.hpp"

namespace objects {

namespace {
// A narrow dome pointing up, closed by a base line.
constexpr Primitive Shape[] = {
    Primitive::Ellipse(0, 0, 0, 180, 2, 6),
    Primitive::Line(-2, 0, 2, 0),
};
}  // namespace

Raketa::Raketa(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) {
    Name = "Raketa";
}

void Raketa::Show() {
    ShowFigure();
}

void Raketa::Hide() {
    HideFigure();
}

// The four edges repeat Shape's radii, 2 and 6, so change them together: Y = 100 gives rows 94 to
// 100.
std::int16_t Raketa::Top() const {
    return Add16(Y, -6);
}

std::int16_t Raketa::Bottom() const {
    return Y;
}

std::int16_t Raketa::Right() const {
    return Add16(X, 2);
}

std::int16_t Raketa::Left() const {
    return Add16(X, -2);
}

// The span views a static array, so it outlives the object.
std::span<const Primitive> Raketa::Figure() const {
    return Shape;
}

}  // namespace objects
