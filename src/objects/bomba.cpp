/*
 * Draws a bomb as the lower half of an ellipse closed by a line, and reports a bounding box that
 * has to follow the figure's offsets.
 */
#include "objects/bomba.hpp"

namespace objects {

namespace {
// A narrow dome pointing down, closed by a top line.
constexpr Primitive Shape[] = {
    Primitive::Ellipse(0, 0, 180, 360, 2, 6),
    Primitive::Line(-2, 0, 2, 0),
};
}  // namespace

Bomba::Bomba(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) {
    Name = "Bomba";
}

void Bomba::Show() {
    ShowFigure();
}

void Bomba::Hide() {
    HideFigure();
}

std::int16_t Bomba::Top() const {
    return Y;
}

// The arc's vertical radius is 6, so a bomb at Y = 100 reaches down to 106.
std::int16_t Bomba::Bottom() const {
    return Add16(Y, 6);
}

std::int16_t Bomba::Right() const {
    return Add16(X, 2);
}

std::int16_t Bomba::Left() const {
    return Add16(X, -2);
}

// The table is static, so the span outlives the call and its address can key the cached pixels.
std::span<const Primitive> Bomba::Figure() const {
    return Shape;
}

}  // namespace objects
