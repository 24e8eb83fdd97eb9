#include "objects/bod.hpp"

#include "platform/graph.hpp"
#include "platform/random.hpp"

namespace objects {

Lokace::Lokace(std::int16_t x, std::int16_t y) : X(x), Y(y) {
    Name = "Lokace";
}

Lokace::~Lokace() = default;

std::int16_t Lokace::GetX() const {
    return X;
}

std::int16_t Lokace::GetY() const {
    return Y;
}

std::string Lokace::GetName() const {
    return Name;
}

Bod::Bod(std::int16_t x, std::int16_t y, std::uint16_t c) : Lokace(x, y) {
    Color = c;
    Visible = false;
    Name = "Bod";
}

void Bod::SetColor(std::uint16_t c) {
    Color = c;
    platform::SetColor(c);
}

bool Bod::IsVisible() const {
    return Visible;
}

void Bod::MoveTo(std::int16_t x, std::int16_t y) {
    Hide();
    X = x;
    Y = y;
    Show();
}

void Bod::ShowFigure() {
    Visible = true;
    SetColor(Color);
    DrawFigure();
}

// Erasing is drawing again in the background colour: nothing underneath is saved or restored,
// so whatever the figure overlapped keeps a gap until it is next drawn. Neither this nor
// ShowFigure looks at Visible first, so hiding a figure never shown still paints it black.
void Bod::HideFigure() {
    Visible = false;
    platform::SetColor(platform::GetBkColor());
    DrawFigure();
}

void Bod::DrawFigure() const {
    for (const Primitive& p : Figure()) {
        switch (p.Kind) {
        case PrimitiveKind::Line:
            platform::Line(Add16(X, p.Dx1), Add16(Y, p.Dy1), Add16(X, p.Dx2), Add16(Y, p.Dy2));
            break;
        case PrimitiveKind::Rectangle:
            platform::Rectangle(Add16(X, p.Dx1), Add16(Y, p.Dy1), Add16(X, p.Dx2), Add16(Y, p.Dy2));
            break;
        case PrimitiveKind::Ellipse:
            platform::Ellipse(Add16(X, p.Dx1), Add16(Y, p.Dy1), p.StartAngle, p.EndAngle, p.XRadius, p.YRadius);
            break;
        }
    }
}

void StartBodModule() {
    // The only seeding of the run; the objects themselves draw no random numbers.
    platform::Randomize();
}

}  // namespace objects
