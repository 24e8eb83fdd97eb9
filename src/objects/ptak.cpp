#include "objects/ptak.hpp"

namespace objects {

namespace {
// Two arches side by side that meet at the reference point.
constexpr Primitive Shape[] = {
    Primitive::Ellipse(-8, 0, 0, 180, 8, 5),
    Primitive::Ellipse(8, 0, 0, 180, 8, 5),
};
}  // namespace

Ptak::Ptak(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) {
    Name = "Ptak";
}

void Ptak::Show() {
    ShowFigure();
}

void Ptak::Hide() {
    HideFigure();
}

std::int16_t Ptak::Top() const {
    return Add16(Y, -5);
}

std::int16_t Ptak::Bottom() const {
    return Y;
}

std::int16_t Ptak::Right() const {
    return Add16(X, 16);
}

std::int16_t Ptak::Left() const {
    return Add16(X, -16);
}

std::span<const Primitive> Ptak::Figure() const {
    return Shape;
}

}  // namespace objects
