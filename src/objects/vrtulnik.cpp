#include "objects/vrtulnik.hpp"

namespace objects {

namespace {
// A body with the tail boom and tail rotor to its right and the rotor mast and main rotor above it.
constexpr Primitive Shape[] = {
    Primitive::Ellipse(0, 0, 0, 360, 10, 5),  // body
    Primitive::Line(10, 0, 25, 0),            // tail boom
    Primitive::Ellipse(30, 0, 0, 360, 5, 3),  // tail rotor
    Primitive::Line(0, -5, 0, -8),            // rotor mast
    Primitive::Line(-20, -8, 20, -8),         // main rotor
};
}  // namespace

Vrtulnik::Vrtulnik(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) {
    Name = "Vrtulnik";
}

void Vrtulnik::Show() {
    ShowFigure();
}

void Vrtulnik::Hide() {
    HideFigure();
}

// The box is the body's alone: a rocket or an enemy touching only the tail or the rotors
// does not bring the helicopter down.
std::int16_t Vrtulnik::Top() const {
    return Add16(Y, -5);
}

std::int16_t Vrtulnik::Bottom() const {
    return Add16(Y, 5);
}

std::int16_t Vrtulnik::Right() const {
    return Add16(X, 10);
}

std::int16_t Vrtulnik::Left() const {
    return Add16(X, -10);
}

std::span<const Primitive> Vrtulnik::Figure() const {
    return Shape;
}

}  // namespace objects
