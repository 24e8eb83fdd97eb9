// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <typeinfo>
#include <utility>
#include <vector>

#include "objects/bomba.hpp"
#include "objects/lod.hpp"
#include "objects/ptak.hpp"
#include "objects/raketa.hpp"
#include "objects/strela.hpp"
#include "objects/vrtulnik.hpp"
#include "platform/graph.hpp"
#include "support/fake_host.hpp"

namespace {

using Make = std::unique_ptr<objects::Bod> (*)(std::int16_t, std::int16_t, std::uint16_t);

// Each instance is an ordinary function of type Make, which lets the tables below hold the
// constructors of different kinds as plain pointers.
template <class Kind>
std::unique_ptr<objects::Bod> MakeKind(std::int16_t x, std::int16_t y, std::uint16_t c) {
    return std::make_unique<Kind>(x, y, c);
}

// Offsets from (X, Y) of the four sides of a box.
struct Sides {
    int left, top, right, bottom;
    // Compares the four sides one by one; the extent check relies on it, and the stream operator
    // below makes a failed comparison readable.
    bool operator==(const Sides&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sides& s) {
    return os << "x " << s.left << ".." << s.right << ", y " << s.top << ".." << s.bottom;
}

// The figure as the game's rules list it, drawn straight with the graphics primitives.
using Reference = void (*)(int x, int y);

// The references compute in int while the primitives take 16-bit coordinates, so the narrowing is
// made explicit in one place.
std::int16_t At(int v) {
    return static_cast<std::int16_t>(v);
}

struct KindCase {
    const char* name;
    Make make;
    std::uint16_t color;
    // What Left, Top, Right and Bottom must report, relative to the reference point. It is kept
    // apart from the drawn extent because the helicopter and the ship draw beyond their boxes.
    Sides box;
    Sides figure;   // the extent of the pixels drawn
    Reference reference;
};

const KindCase AllKinds[] = {
    {"Raketa", MakeKind<objects::Raketa>, 3, {-2, -6, 2, 0}, {-2, -6, 2, 0},
     [](int x, int y) {
         // Angles 0 to 180 give the upper half of the ellipse. Radii 2 and 6 span x - 2 to x + 2
         // and y - 6 to y, and the line closes the base.
         platform::Ellipse(At(x), At(y), 0, 180, 2, 6);
         platform::Line(At(x - 2), At(y), At(x + 2), At(y));
     }},
    {"Ptak", MakeKind<objects::Ptak>, 13, {-16, -5, 16, 0}, {-16, -5, 16, 0},
     [](int x, int y) {
         // Two arches of radius 8 with centres 8 to either side: they meet at x and together reach
         // from x - 16 to x + 16.
         platform::Ellipse(At(x - 8), At(y), 0, 180, 8, 5);
         platform::Ellipse(At(x + 8), At(y), 0, 180, 8, 5);
     }},
    {"Strela", MakeKind<objects::Strela>, 12, {-6, -2, 6, 2}, {-6, -2, 6, 2},
     [](int x, int y) {
         // Angles 90 to 270 give the left half, which the upright line closes; the last line runs
         // right to x + 6.
         platform::Ellipse(At(x), At(y), 90, 270, 6, 2);
         platform::Line(At(x), At(y - 2), At(x), At(y + 2));
         platform::Line(At(x), At(y), At(x + 6), At(y));
     }},
    {"Bomba", MakeKind<objects::Bomba>, 2, {-2, 0, 2, 6}, {-2, 0, 2, 6},
     [](int x, int y) {
         // Angles 180 to 360 give the lower half, so this figure hangs below its reference point.
         platform::Ellipse(At(x), At(y), 180, 360, 2, 6);
         platform::Line(At(x - 2), At(y), At(x + 2), At(y));
     }},
    // The box is the body alone: the tail reaches X + 35 and the main rotor Y - 8.
    {"Vrtulnik", MakeKind<objects::Vrtulnik>, 14, {-10, -5, 10, 5}, {-20, -8, 35, 5},
     [](int x, int y) {
         platform::Ellipse(At(x), At(y), 0, 360, 10, 5);
         platform::Line(At(x + 10), At(y), At(x + 25), At(y));
         // The tail line ends at x + 25, where this ellipse of radius 5 around x + 30 begins; its
         // far side gives the 35 in the extent.
         platform::Ellipse(At(x + 30), At(y), 0, 360, 5, 3);
         platform::Line(At(x), At(y - 5), At(x), At(y - 8));
         platform::Line(At(x - 20), At(y - 8), At(x + 20), At(y - 8));
     }},
    // The box spans the hull's top edge and height: the mast, the boxes and the hull's
    // lower left corner lie outside.
    {"Lod", MakeKind<objects::Lod>, 3, {-25, 0, 25, 6}, {-35, -20, 25, 6},
     [](int x, int y) {
         platform::Line(At(x - 25), At(y), At(x + 25), At(y));
         // The bottom edge is the top edge shifted left by 10, which brings the hull out to x -
         // 35, beyond the box's -25.
         platform::Line(At(x - 35), At(y + 6), At(x + 15), At(y + 6));
         platform::Line(At(x - 25), At(y), At(x - 35), At(y + 6));
         platform::Line(At(x + 25), At(y), At(x + 15), At(y + 6));
         platform::Line(At(x - 10), At(y), At(x - 10), At(y - 20));
         platform::Rectangle(At(x), At(y - 4), At(x + 15), At(y));
         platform::Rectangle(At(x + 5), At(y - 8), At(x + 10), At(y - 4));
     }},
};

class Kinds : public ::testing::Test {
protected:
    void SetUp() override { testsupport::StartGraphics(host); }
    void TearDown() override { platform::SetHost(nullptr); }
    testsupport::FakeHost host;
};

// The extent, relative to (x, y), of the screen's pixels in colour c; empty Sides when none.
std::pair<Sides, int> ExtentOf(std::uint8_t c, int x, int y) {
    const platform::Framebuffer& screen = platform::Screen();
    // The starting values lie far outside any screen coordinate, so the first matching pixel
    // replaces all four. With no match they stay inverted, left greater than right, and only a
    // count of 0 tells the caller so.
    Sides s{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    int count = 0;
    for (int py = 0; py < screen.Height; ++py)
        for (int px = 0; px < screen.Width; ++px)
            if (screen.At(px, py) == c) {
                ++count;
                s.left = std::min(s.left, px - x);
                s.right = std::max(s.right, px - x);
                s.top = std::min(s.top, py - y);
                s.bottom = std::max(s.bottom, py - y);
            }
    return {s, count};
}

bool ScreenIsClear() {
    const auto& pixels = platform::Screen().Pixels;
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

TEST_F(Kinds, NewObjectIsNamedAfterItsKindAndDrawsNothing) {
    for (const KindCase& k : AllKinds) {
        SCOPED_TRACE(k.name);
        // Colour 7 is used by no kind in the table, so a constructor that set the drawing colour
        // would be caught.
        platform::SetColor(7);
        const auto object = k.make(320, 240, k.color);
        EXPECT_EQ(object->GetName(), k.name);
        EXPECT_FALSE(object->IsVisible());
        EXPECT_EQ(object->Color, k.color);
        EXPECT_TRUE(ScreenIsClear());
        EXPECT_EQ(platform::GetColor(), 7);
    }
}

TEST_F(Kinds, ACloneIsTheSameKindAsItStandsAndDrawsNothing) {
    for (const KindCase& k : AllKinds) {
        SCOPED_TRACE(k.name);
        platform::ClearDevice();
        const auto object = k.make(-7, 300, k.color);
        object->Show();
        // Changed after drawing, so that the clone must take the object's present colour and not
        // the one given to the constructor.
        object->Color = 9;
        // A copy of the pixels, not a reference: the comparison after Clone would otherwise
        // compare the screen with itself.
        const std::vector<std::uint8_t> before = platform::Screen().Pixels;
        const auto copy = object->Clone();
        EXPECT_EQ(platform::Screen().Pixels, before);
        // On a dereferenced polymorphic object typeid gives the dynamic type, so a clone cut down
        // to a base class would fail.
        EXPECT_EQ(typeid(*copy), typeid(*object));
        EXPECT_EQ(copy->GetName(), k.name);
        EXPECT_EQ(copy->GetX(), -7);
        EXPECT_EQ(copy->GetY(), 300);
        EXPECT_EQ(copy->Color, 9);
        EXPECT_TRUE(copy->IsVisible());
        // The copy is an object of its own: hiding it erases the figure the original drew.
        copy->Hide();
        EXPECT_TRUE(object->IsVisible());
        EXPECT_TRUE(ScreenIsClear());
    }
}

TEST_F(Kinds, BoxFollowsTheReferencePointIn16Bits) {
    // The extreme points force a wrap. For Raketa at (32767, -32768) the right side is 32769,
    // which becomes -32767, and the top is -32774, which becomes 32762.
    const std::pair<int, int> points[] = {{320, 240}, {0, 0}, {32767, -32768}, {-32768, 32767}};
    for (const KindCase& k : AllKinds)
        for (const auto& [x, y] : points) {
            SCOPED_TRACE(testing::Message() << k.name << " at (" << x << ", " << y << ")");
            // The object is never shown, so the extreme coordinates reach only the four box
            // methods.
            const auto object = k.make(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), k.color);
            EXPECT_EQ(object->Left(), static_cast<std::int16_t>(x + k.box.left));
            EXPECT_EQ(object->Right(), static_cast<std::int16_t>(x + k.box.right));
            EXPECT_EQ(object->Top(), static_cast<std::int16_t>(y + k.box.top));
            EXPECT_EQ(object->Bottom(), static_cast<std::int16_t>(y + k.box.bottom));
        }
}

TEST_F(Kinds, FigureHasItsExtentAndHideErasesEveryPixel) {
    for (const KindCase& k : AllKinds) {
        SCOPED_TRACE(k.name);
        platform::ClearDevice();
        const auto object = k.make(320, 240, k.color);
        object->Show();
        // Pixels are picked out by colour, which works because the screen was cleared and holds
        // this one figure.
        const auto [extent, count] = ExtentOf(static_cast<std::uint8_t>(k.color), 320, 240);
        ASSERT_GT(count, 0);
        EXPECT_EQ(extent, k.figure);
        // The drawn figure must reach at least as far as the box on each side; it may go beyond
        // it.
        EXPECT_LE(extent.left, k.box.left);
        EXPECT_GE(extent.right, k.box.right);
        EXPECT_LE(extent.top, k.box.top);
        EXPECT_GE(extent.bottom, k.box.bottom);
        const std::vector<std::uint8_t> shown = platform::Screen().Pixels;

        object->Hide();
        EXPECT_TRUE(ScreenIsClear());

        // The primitives draw in the current colour, and Hide has just left that at the
        // background, so the reference would be invisible without this line.
        platform::SetColor(k.color);
        k.reference(320, 240);
        // The vectors are compared inside EXPECT_TRUE, so a failure does not print the contents of
        // two whole screens.
        EXPECT_TRUE(platform::Screen().Pixels == shown) << "exactly the listed primitives";
    }
}

TEST_F(Kinds, FiguresPastTheScreenEdgeAreClipped) {
    // Each position puts the figure across an edge. The ship at 6 spans x -29 to 31 and the bird
    // at 9 spans -7 to 25, so both must touch column 0; the tail at 620 would reach 655 and is cut
    // at column 639.
    const struct {
        const char* what;
        Make make;
        std::int16_t x, y;
        int column;   // a screen column the visible part must reach
    } cases[] = {
        {"ship at x 6", MakeKind<objects::Lod>, 6, 300, 0},
        {"bird at x 9", MakeKind<objects::Ptak>, 9, 100, 0},
        {"helicopter's tail at the right edge", MakeKind<objects::Vrtulnik>, 620, 200, 639},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ClearDevice();
        const auto object = c.make(c.x, c.y, 15);
        object->Show();
        bool reached = false;
        for (int y = 0; y < platform::Screen().Height; ++y)
            reached = reached || platform::Screen().At(c.column, y) == 15;
        EXPECT_TRUE(reached);
        object->Hide();
        // Hiding must be clipped in the same way as drawing, or pixels along the edge would
        // remain.
        EXPECT_TRUE(ScreenIsClear());
    }
}

}  // namespace
