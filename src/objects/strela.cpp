#include "objects/strela.hpp"

namespace objects {

namespace {
// A flat dome pointing left, closed by a vertical line, with a tail to the right.
constexpr Primitive Shape[] = {
    Primitive::Ellipse(0, 0, 90, 270, 6, 2),
    Primitive::Line(0, -2, 0, 2),
    Primitive::Line(0, 0, 6, 0),
};
}  // namespace

Strela::Strela(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) {
    Name = "Strela";
}

void Strela::Show() {
    ShowFigure();
}

void Strela::Hide() {
    HideFigure();
}

std::int16_t Strela::Top() const {
    return Add16(Y, -2);
}

std::int16_t Strela::Bottom() const {
    return Add16(Y, 2);
}

std::int16_t Strela::Right() const {
    return Add16(X, 6);
}

std::int16_t Strela::Left() const {
    return Add16(X, -6);
}

std::span<const Primitive> Strela::Figure() const {
    return Shape;
}

}  // namespace objects
