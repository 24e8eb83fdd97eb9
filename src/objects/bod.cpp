// SPDX-License-Identifier: MIT
#include "objects/bod.hpp"

#include <array>

#include "platform/graph.hpp"
#include "platform/random.hpp"
#include "platform/wrap16.hpp"
#include "platform/painter/sprite.hpp"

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

void Bod::ShowFigure(std::span<const Primitive> figure) {
    Visible = true;
    SetColor(Color);
    DrawFigure(figure);
}

// Erasing is drawing again in the background colour: nothing underneath is saved or restored,
// so whatever the figure overlapped keeps a gap until it is next drawn. Neither this nor
// ShowFigure looks at Visible first, so hiding a figure never shown still paints it black.
void Bod::HideFigure(std::span<const Primitive> figure) {
    Visible = false;
    platform::SetColor(platform::GetBkColor());
    DrawFigure(figure);
}

namespace {

platform::SpriteOp ToSpriteOp(const Primitive& p) {
    switch (p.Kind) {
    case PrimitiveKind::Line: return {platform::SpriteOpKind::Line, p.Dx1, p.Dy1, p.Dx2, p.Dy2, 0, 0, 0, 0};
    case PrimitiveKind::Rectangle: return {platform::SpriteOpKind::Rectangle, p.Dx1, p.Dy1, p.Dx2, p.Dy2, 0, 0, 0, 0};
    case PrimitiveKind::Ellipse: break;
    }
    return {platform::SpriteOpKind::Ellipse, p.Dx1, p.Dy1, 0, 0, p.StartAngle, p.EndAngle, p.XRadius, p.YRadius};
}

// The kinds' figures rasterised once each: a figure is found by the address of its table.
struct KnownFigure {
    const Primitive* Table = nullptr;
    int Stride = 0;
    platform::Sprite Pixels;
};
constexpr std::size_t FigureCacheSize = 8;
std::array<KnownFigure, FigureCacheSize> knownFigures;
std::size_t nextFigure = 0;
// A figure is hidden and shown again, and a list holds one kind: most lookups find the last one.
const KnownFigure* lastFigure = &knownFigures[0];

[[gnu::noinline]] const platform::Sprite& FindFigure(std::span<const Primitive> figure, int stride) {
    for (const KnownFigure& known : knownFigures) {
        if (known.Table == figure.data() && known.Stride == stride) {
            lastFigure = &known;
            return known.Pixels;
        }
    }
    std::vector<platform::SpriteOp> ops;
    ops.reserve(figure.size());
    for (const Primitive& p : figure) ops.push_back(ToSpriteOp(p));
    KnownFigure& slot = knownFigures[nextFigure];
    nextFigure = (nextFigure + 1) % FigureCacheSize;
    slot = KnownFigure{figure.data(), stride, platform::BuildSprite(ops, stride)};
    lastFigure = &slot;
    return slot.Pixels;
}

// Kept small, so that the common case costs two comparisons and no stack frame.
inline const platform::Sprite& SpriteOf(std::span<const Primitive> figure) {
    const int stride = platform::Screen().Width;
    if (lastFigure->Table == figure.data() && lastFigure->Stride == stride) return lastFigure->Pixels;
    return FindFigure(figure, stride);
}

}  // namespace

// A figure is drawn from its rasterised pixels; one whose coordinates could wrap at 16 bits is
// drawn primitive by primitive, with every sum wrapping.
void Bod::DrawFigure(std::span<const Primitive> figure) const {
    using platform::Wrap16;
    if (platform::DrawSprite(SpriteOf(figure), X, Y)) return;
    for (const Primitive& p : figure) {
        switch (p.Kind) {
        case PrimitiveKind::Line:
            platform::Line(Wrap16(X + p.Dx1), Wrap16(Y + p.Dy1), Wrap16(X + p.Dx2), Wrap16(Y + p.Dy2));
            break;
        case PrimitiveKind::Rectangle:
            platform::Rectangle(Wrap16(X + p.Dx1), Wrap16(Y + p.Dy1), Wrap16(X + p.Dx2), Wrap16(Y + p.Dy2));
            break;
        case PrimitiveKind::Ellipse:
            platform::Ellipse(Wrap16(X + p.Dx1), Wrap16(Y + p.Dy1), p.StartAngle, p.EndAngle, p.XRadius, p.YRadius);
            break;
        }
    }
}

void StartBodModule() {
    // The only seeding of the run; the objects themselves draw no random numbers.
    platform::Randomize();
}

}  // namespace objects
