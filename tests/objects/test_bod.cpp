// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "objects/bod.hpp"
#include "objects/raketa.hpp"
#include "objects/vrtulnik.hpp"
#include "platform/graph.hpp"
#include "platform/random.hpp"
#include "support/fake_host.hpp"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the screen in colour c.
Pixels PixelsIn(std::uint8_t c) {
    const platform::Framebuffer& screen = platform::Screen();
    Pixels found;
    for (int y = 0; y < screen.Height; ++y)
        for (int x = 0; x < screen.Width; ++x)
            if (screen.At(x, y) == c) found.emplace(x, y);
    return found;
}

// The pixels a helicopter at (x, y) sets, drawn on an otherwise clear screen that is cleared again.
Pixels HelicopterAt(std::int16_t x, std::int16_t y) {
    // The screen is wiped before and after, so callers must take their reference figures before
    // they paint anything of their own.
    platform::ClearDevice();
    objects::Vrtulnik reference(x, y, 14);
    reference.Show();
    Pixels figure = PixelsIn(14);
    platform::ClearDevice();
    return figure;
}

// Paints the rectangle [x0, x1] x [y0, y1] in colour c, pixel by pixel.
void Paint(int x0, int y0, int x1, int y1, std::uint16_t c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            platform::PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), c);
}

// Records the name each constructor of the chain finds stored before its own.
class LokaceWitness : public objects::Lokace {
public:
    std::string SeenByKind;
    // The base constructor has finished when this body runs, so Name still holds what Lokace
    // stored.
    LokaceWitness() : Lokace(5, -6) { SeenByKind = Name; }
};

class BodWitness : public objects::Bod {
public:
    std::string SeenByKind;
    BodWitness() : Bod(7, 8, 9) {
        // Read first and overwritten next: SeenByKind keeps the name left by Bod, while GetName
        // later returns "Witness".
        SeenByKind = Name;
        Name = "Witness";
    }
    // The figure is an empty list of primitives, and the box below shrinks to the single reference
    // point.
    void Show() override { ShowFigure({}); }
    void Hide() override { HideFigure({}); }
    std::int16_t Top() const override { return Y; }
    std::int16_t Bottom() const override { return Y; }
    std::int16_t Right() const override { return X; }
    std::int16_t Left() const override { return X; }
    // Builds a fresh witness at (7, 8) in colour 9 and carries over no changed state.
    std::unique_ptr<objects::Bod> Clone() const override { return std::make_unique<BodWitness>(); }
};

class BodTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::StartGraphics(host); }
    void TearDown() override {
        // The seed setting and the host are global and would otherwise reach into the next test.
        // The host must also be detached here, before the fixture and its member are destroyed.
        platform::SetFixedSeed(std::nullopt);
        platform::SetHost(nullptr);
    }
    testsupport::FakeHost host;
};

TEST_F(BodTest, EachConstructorOfTheChainOverwritesTheName) {
    const LokaceWitness lokace;
    EXPECT_EQ(lokace.SeenByKind, "Lokace");
    EXPECT_EQ(lokace.GetX(), 5);
    EXPECT_EQ(lokace.GetY(), -6);

    const BodWitness bod;
    EXPECT_EQ(bod.SeenByKind, "Bod");
    EXPECT_EQ(bod.GetName(), "Witness");
    EXPECT_EQ(bod.Color, 9);
    EXPECT_FALSE(bod.IsVisible());
}

TEST_F(BodTest, FirstMoveErasesAtTheCreationPointBeforeDrawingAtTheTarget) {
    const Pixels atCorner = HelicopterAt(0, 0);
    const Pixels atTarget = HelicopterAt(300, 200);
    ASSERT_FALSE(atCorner.empty());
    // A patch in colour 15 makes erasing visible, since black on black would prove nothing. It
    // covers all of the helicopter that is on screen at (0, 0), which reaches x = 35 and y = 5.
    Paint(0, 0, 40, 12, 15);

    objects::Vrtulnik heli(0, 0, 14);
    // The helicopter has never been shown, yet MoveTo hides it first. The loop below therefore
    // expects its shape cut out of the patch in colour 0 and the rest of the patch still 15.
    heli.MoveTo(300, 200);

    EXPECT_TRUE(heli.IsVisible());
    EXPECT_EQ(heli.GetX(), 300);
    EXPECT_EQ(heli.GetY(), 200);
    EXPECT_EQ(PixelsIn(14), atTarget);
    for (int y = 0; y <= 12; ++y)
        for (int x = 0; x <= 40; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(platform::Screen().At(x, y), atCorner.contains({x, y}) ? 0 : 15);
        }
}

TEST_F(BodTest, MoveToTheSamePointLeavesTheFigureDrawn) {
    objects::Vrtulnik heli(300, 200, 14);
    heli.Show();
    const Pixels shown = PixelsIn(14);
    heli.MoveTo(300, 200);
    EXPECT_EQ(PixelsIn(14), shown) << "hidden first, then shown again";
    EXPECT_TRUE(heli.IsVisible());
}

TEST_F(BodTest, ShowAndHideLeaveTheirColourAndHideKeepsColor) {
    const Pixels figure = HelicopterAt(100, 100);
    objects::Vrtulnik heli(100, 100, 14);
    // Colour 7 is neither the figure's 14 nor the background, so a Show or Hide that restored the
    // previous drawing colour would be noticed.
    platform::SetColor(7);

    heli.Show();
    EXPECT_EQ(platform::GetColor(), 14);
    EXPECT_TRUE(heli.IsVisible());

    heli.Hide();
    EXPECT_EQ(platform::GetColor(), platform::GetBkColor());
    // Hiding draws in the background colour without storing it in the object; otherwise the second
    // Show below would be invisible.
    EXPECT_EQ(heli.Color, 14);
    EXPECT_FALSE(heli.IsVisible());
    EXPECT_TRUE(PixelsIn(14).empty());

    heli.Show();
    EXPECT_EQ(PixelsIn(14), figure) << "drawn again in the colour given at creation";

    // Sets the object's own colour and the current drawing colour together.
    heli.SetColor(5);
    EXPECT_EQ(heli.Color, 5);
    EXPECT_EQ(platform::GetColor(), 5);
}

TEST_F(BodTest, HidingAFigureNeverShownStillPaintsItInTheBackground) {
    const Pixels figure = HelicopterAt(200, 200);
    // The figure at (200, 200) spans x 180 to 235 and y 192 to 205, so the patch leaves a margin
    // on every side in which stray pixels would show.
    Paint(170, 185, 240, 210, 15);
    objects::Vrtulnik heli(200, 200, 14);
    heli.Hide();
    EXPECT_FALSE(heli.IsVisible());
    for (int y = 185; y <= 210; ++y)
        for (int x = 170; x <= 240; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(platform::Screen().At(x, y), figure.contains({x, y}) ? 0 : 15);
        }
}

TEST_F(BodTest, HidingClearsPixelsSharedWithOtherDrawing) {
    platform::SetColor(15);
    platform::Line(250, 300, 350, 300);
    objects::Raketa rocket(300, 300, 3);
    rocket.Show();
    rocket.Hide();
    for (int x = 250; x <= 350; ++x) {
        SCOPED_TRACE(x);
        // The rocket's base runs from x - 2 to x + 2, here 298 to 302. Hiding repaints those five
        // pixels in the background and does not restore the line drawn there earlier.
        EXPECT_EQ(platform::Screen().At(x, 300), x >= 298 && x <= 302 ? 0 : 15) << "the base line leaves a gap";
    }
}

TEST_F(BodTest, ModuleStartSeedsTheGenerator) {
    platform::SetFixedSeed(std::nullopt);
    objects::StartBodModule();
    EXPECT_EQ(platform::SeedInUse(), 123456789u) << "the host's time of day";

    platform::SetFixedSeed(4242);
    // Puts the generator in a different state first, so that the numbers below match only if the
    // module start really seeds it.
    platform::SetRandomState(1);
    objects::StartBodModule();
    EXPECT_EQ(platform::SeedInUse(), 4242u);
    const std::uint16_t first = platform::Random(1000);
    const std::uint16_t second = platform::Random(1000);
    // Setting the state to the seed by hand replays the sequence, so equal pairs prove that the
    // module start left the generator exactly there.
    platform::SetRandomState(4242);
    EXPECT_EQ(platform::Random(1000), first);
    EXPECT_EQ(platform::Random(1000), second);
}

}  // namespace
