// SPDX-License-Identifier: MIT
#pragma once
// Kind: the one class shape of the six scene object kinds. A kind's own module names a Shape, its name,
// figure and box as constants; Kind turns them into the operations every Bod dispatches.

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "objects/bod.hpp"
#include "platform/wrap16.hpp"

namespace objects {

// The inclusive bounding box as the offsets of its four sides from (X, Y).
struct Box {
    std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What a kind's own module supplies: Name, its kind's text; Figure, its primitives in drawing order as
// offsets from (X, Y), one static table, by whose address the rasterised figure is cached; Bounds, its box.
template <typename Shape>
concept KindShape = requires {
    { Shape::Name } -> std::convertible_to<std::string_view>;
    std::span<const Primitive>(Shape::Figure);
    { Shape::Bounds } -> std::convertible_to<Box>;
};

// A Bod with Shape's figure and box; its constructor, the last of the chain, stores Shape's name.
template <KindShape Shape>
class Kind : public Bod {
public:
    // An object at (x, y) in colour c, named Shape::Name, not drawn yet.
    Kind(std::int16_t x, std::int16_t y, std::uint16_t c) : Bod(x, y, c) { Name = Shape::Name; }

    // Draws Shape's figure in Color.
    void Show() override { ShowFigure(Shape::Figure); }
    // Draws Shape's figure in the background colour.
    void Hide() override { HideFigure(Shape::Figure); }
    // Y plus the box's top offset, wrapping at 16 bits.
    std::int16_t Top() const override { return platform::Wrap16(Y + Shape::Bounds.Top); }
    // Y plus the box's bottom offset, wrapping at 16 bits.
    std::int16_t Bottom() const override { return platform::Wrap16(Y + Shape::Bounds.Bottom); }
    // X plus the box's right offset, wrapping at 16 bits.
    std::int16_t Right() const override { return platform::Wrap16(X + Shape::Bounds.Right); }
    // X plus the box's left offset, wrapping at 16 bits.
    std::int16_t Left() const override { return platform::Wrap16(X + Shape::Bounds.Left); }
    // A Kind<Shape> as this one stands; nothing is drawn, as no constructor draws.
    std::unique_ptr<Bod> Clone() const override {
        auto copy = std::make_unique<Kind>(X, Y, Color);
        copy->Name = Name;
        copy->Visible = Visible;
        return copy;
    }
};

}  // namespace objects
