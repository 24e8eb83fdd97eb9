// SPDX-License-Identifier: MIT
#pragma once
// Lokace and Bod: what every scene object shares, a named position and a coloured figure
// that is shown, hidden and moved by drawing it in its colour or in the background colour.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace objects {

// The three drawing operations a figure is made of.
enum class PrimitiveKind : std::uint8_t { Line, Rectangle, Ellipse };

// One drawing operation of a figure, its points given as offsets from the object's (X, Y).
struct Primitive {
    PrimitiveKind Kind = PrimitiveKind::Line;
    // Line and Rectangle: the two points; Ellipse: the centre in Dx1, Dy1.
    std::int16_t Dx1 = 0, Dy1 = 0, Dx2 = 0, Dy2 = 0;
    // Ellipse only: the arc from StartAngle to EndAngle degrees and the two radii.
    std::uint16_t StartAngle = 0, EndAngle = 0, XRadius = 0, YRadius = 0;

    // The line from (X + dx1, Y + dy1) to (X + dx2, Y + dy2), both ends included.
    static constexpr Primitive Line(std::int16_t dx1, std::int16_t dy1, std::int16_t dx2, std::int16_t dy2) {
        return {PrimitiveKind::Line, dx1, dy1, dx2, dy2, 0, 0, 0, 0};
    }
    // The outline of the rectangle with the opposite corners (X + dx1, Y + dy1) and (X + dx2, Y + dy2).
    static constexpr Primitive Rectangle(std::int16_t dx1, std::int16_t dy1, std::int16_t dx2, std::int16_t dy2) {
        return {PrimitiveKind::Rectangle, dx1, dy1, dx2, dy2, 0, 0, 0, 0};
    }
    // The arc of the ellipse about (X + dx, Y + dy) from start to end degrees with radii rx, ry.
    static constexpr Primitive Ellipse(std::int16_t dx, std::int16_t dy, std::uint16_t start, std::uint16_t end,
                                       std::uint16_t rx, std::uint16_t ry) {
        return {PrimitiveKind::Ellipse, dx, dy, 0, 0, start, end, rx, ry};
    }
};

// A named position: the reference point of a scene object and the name of its kind.
class Lokace {
public:
    // The reference point, in screen pixels.
    std::int16_t X = 0;
    std::int16_t Y = 0;
    // The kind's name (at most 255 characters); each constructor of the chain overwrites it.
    std::string Name;

    // Stores x and y, then the name "Lokace".
    Lokace(std::int16_t x, std::int16_t y);
    // Done: destroys the object through any base; no work of its own.
    virtual ~Lokace();
    Lokace(const Lokace&) = delete;
    Lokace& operator=(const Lokace&) = delete;

    // X of the reference point.
    std::int16_t GetX() const;
    // Y of the reference point.
    std::int16_t GetY() const;
    // A copy of the kind's name.
    std::string GetName() const;
};

// A coloured figure at a Lokace: the interface through which lists and sweeps use every kind.
class Bod : public Lokace {
public:
    // The palette index Show draws in; never changed by Hide.
    std::uint16_t Color = 0;
    // True after Show, false after Hide and in a new object.
    bool Visible = false;

    // Lokace at (x, y), Color c, not visible, named "Bod"; draws nothing.
    Bod(std::int16_t x, std::int16_t y, std::uint16_t c);

    // Color := c, and c becomes the drawing colour of the graphics surface.
    void SetColor(std::uint16_t c);
    // Whether the figure is drawn.
    bool IsVisible() const;
    // Hide where it stands, take the new point, Show there; both dispatched on the kind.
    void MoveTo(std::int16_t x, std::int16_t y);

    // Draws the figure in Color and marks the object visible.
    virtual void Show() = 0;
    // Draws the figure in the background colour and marks the object hidden.
    virtual void Hide() = 0;
    // Least y of the inclusive bounding box.
    virtual std::int16_t Top() const = 0;
    // Greatest y of the inclusive bounding box.
    virtual std::int16_t Bottom() const = 0;
    // Greatest x of the inclusive bounding box.
    virtual std::int16_t Right() const = 0;
    // Least x of the inclusive bounding box.
    virtual std::int16_t Left() const = 0;
    // A new object of the same kind, with the same point, name, colour and visibility; draws nothing.
    virtual std::unique_ptr<Bod> Clone() const = 0;

protected:
    // The one Show of every kind: visible, drawing colour Color, figure drawn at (X, Y).
    void ShowFigure(std::span<const Primitive> figure);
    // The one Hide of every kind: hidden, drawing colour the background, the same figure drawn.
    void HideFigure(std::span<const Primitive> figure);

private:
    // Draws figure at (X, Y) in the drawing colour; figure lives for the run, its pixels cached by its address.
    void DrawFigure(std::span<const Primitive> figure) const;
};

// Start-up of the module: seeds the random-number generator, once, at program start.
void StartBodModule();

}  // namespace objects
