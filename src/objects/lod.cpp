#include "objects/lod.hpp"

namespace objects {

namespace {
// A hull whose bottom edge lies 10 further left than its top edge, a mast and two stacked boxes.
constexpr Primitive Shape[] = {
    Primitive::Line(-25, 0, 25, 0),           // top edge of the hull
    Primitive::Line(-35, 6, 15, 6),           // bottom edge of the hull
    Primitive::Line(-25, 0, -35, 6),          // left end of the hull
    Primitive::Line(25, 0, 15, 6),            // right end of the hull
    Primitive::Line(-10, 0, -10, -20),        // mast
    Primitive::Rectangle(0, -4, 15, 0),       // lower box, standing on the hull
    Primitive::Rectangle(5, -8, 10, -4),      // upper box, standing on the lower one
};
}  // namespace

Lod::Lod(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) {
    Name = "Lod";
}

void Lod::Show() {
    ShowFigure();
}

void Lod::Hide() {
    HideFigure();
}

// The box spans the top edge of the hull and its height only: the mast, the boxes above
// and the hull's lower left corner take no part in collisions.
std::int16_t Lod::Top() const {
    return Y;
}

std::int16_t Lod::Bottom() const {
    return Add16(Y, 6);
}

std::int16_t Lod::Right() const {
    return Add16(X, 25);
}

std::int16_t Lod::Left() const {
    return Add16(X, -25);
}

std::span<const Primitive> Lod::Figure() const {
    return Shape;
}

}  // namespace objects
