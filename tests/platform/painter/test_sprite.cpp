// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph.hpp"
#include "platform/program_exit.hpp"
#include "platform/painter/sprite.hpp"
#include "support/fake_host.hpp"

namespace {

using platform::SpriteOp;
using platform::SpriteOpKind;

// Checks that a figure built into one sprite leaves the same pixels and the same dirty rectangle
// as its lines, rectangles and arcs drawn one by one. The small helpers make the ops, BuildSprite
// turns them into a sprite, and ExpectSameAsPrimitives draws both ways over the same background
// and compares. Further tests cover the cases where DrawSprite returns false and draws nothing,
// and the one where graphics are closed. The screen is global, so the fixture starts graphics
// before each test and detaches its host afterwards.
SpriteOp Line(int x1, int y1, int x2, int y2) {
    return {SpriteOpKind::Line, x1, y1, x2, y2, 0, 0, 0, 0};
}
SpriteOp Rect(int x1, int y1, int x2, int y2) {
    return {SpriteOpKind::Rectangle, x1, y1, x2, y2, 0, 0, 0, 0};
}
// The centre goes into the first point and the second point stays zero. Angles are in degrees, and
// a start above the end, such as 300 to 45, runs through 0.
SpriteOp Arc(int x, int y, int start, int end, int rx, int ry) {
    return {SpriteOpKind::Ellipse, x, y, 0, 0, start, end, rx, ry};
}

struct Figure {
    const char* Name;
    std::vector<SpriteOp> Ops;
};

// Figures of the kinds the game draws, and shapes that stress the rasteriser's cases: steep and
// shallow lines in every direction, reversed rectangle corners, arcs that wrap past 0 degrees,
// flat ellipses, overlapping primitives.
const std::vector<Figure> Figures = {
    {"helicopter", {Arc(0, 0, 0, 360, 10, 5), Line(10, 0, 25, 0), Arc(30, 0, 0, 360, 5, 3), Line(0, -5, 0, -8),
                    Line(-20, -8, 20, -8)}},
    {"ship", {Line(-25, 0, 25, 0), Line(-35, 6, 15, 6), Line(-25, 0, -35, 6), Line(25, 0, 15, 6),
              Line(-10, 0, -10, -20), Rect(0, -4, 15, 0), Rect(5, -8, 10, -4)}},
    {"bird", {Arc(-8, 0, 0, 180, 8, 5), Arc(8, 0, 0, 180, 8, 5)}},
    {"shot", {Arc(0, 0, 90, 270, 6, 2), Line(0, -2, 0, 2), Line(0, 0, 6, 0)}},
    {"odd", {Line(7, -9, -4, 12), Line(-13, -2, 11, 3), Rect(9, 6, -3, -5), Arc(2, 1, 300, 45, 9, 4),
             Arc(-1, 0, 10, 100, 0, 7), Arc(0, 3, 200, 250, 12, 0), Line(3, 3, 3, 3)}},
};

class Sprite : public ::testing::Test {
protected:
    void SetUp() override { testsupport::StartGraphics(host); }
    // The host is a member of the fixture, so the platform has to let go of it before the fixture
    // is destroyed.
    void TearDown() override { platform::SetHost(nullptr); }

    // The figure drawn primitive by primitive through the graphics operations, as the objects do.
    static void DrawPrimitives(const Figure& f, int x, int y) {
        for (const SpriteOp& op : f.Ops) {
            // The sum is taken in int and then narrowed to 16 bits. The positions compared here
            // stay far inside that range, for example 3000 + 25 = 3025, so nothing wraps.
            auto at = [](int base, int d) { return static_cast<std::int16_t>(base + d); };
            switch (op.Kind) {
            case SpriteOpKind::Line: platform::Line(at(x, op.X1), at(y, op.Y1), at(x, op.X2), at(y, op.Y2)); break;
            case SpriteOpKind::Rectangle:
                platform::Rectangle(at(x, op.X1), at(y, op.Y1), at(x, op.X2), at(y, op.Y2));
                break;
            // Only the centre moves with the figure; angles and radii are passed on as they stand.
            case SpriteOpKind::Ellipse:
                platform::Ellipse(at(x, op.X1), at(y, op.Y1), static_cast<std::uint16_t>(op.StartAngle),
                                  static_cast<std::uint16_t>(op.EndAngle), static_cast<std::uint16_t>(op.XRadius),
                                  static_cast<std::uint16_t>(op.YRadius));
                break;
            }
        }
    }

    // Both ways onto the same background: the pixels and the dirty rectangle must agree.
    static void ExpectSameAsPrimitives(const Figure& f, int x, int y) {
        // The row length must be that of the current screen, since DrawSprite refuses a sprite
        // built for another one.
        const platform::Sprite sprite = platform::BuildSprite(f.Ops, platform::Screen().Width);
        Paint();
        // Cleared after painting and before drawing, so that the rectangle covers this drawing
        // alone.
        platform::Screen().Dirty.Clear();
        platform::SetColor(12);
        DrawPrimitives(f, x, y);
        // These must be copies: the second pass repaints and clears the very same screen.
        const std::vector<std::uint8_t> expected = platform::Screen().Pixels;
        const platform::DirtyRect expectedDirty = platform::Screen().Dirty;
        Paint();
        platform::Screen().Dirty.Clear();
        platform::SetColor(12);
        // True is required even where the figure lies wholly off the screen. False is kept for
        // sprites that cannot be used, not for those with nothing to show.
        ASSERT_TRUE(platform::DrawSprite(sprite, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
        EXPECT_TRUE(platform::Screen().Pixels == expected);
        const platform::DirtyRect& d = platform::Screen().Dirty;
        EXPECT_EQ(std::vector<int>({d.x0, d.y0, d.x1, d.y1}),
                  std::vector<int>({expectedDirty.x0, expectedDirty.y0, expectedDirty.x1, expectedDirty.y1}));
    }

    // A background of several colours, so that a pixel written too many or too few shows.
    static void Paint() {
        auto& p = platform::Screen().Pixels;
        // Values run from 0 to 4, so the drawing colour 12 always stands out. A step right adds 2
        // modulo 5 and a step down adds 1: a row starts 0, 2, 4, 1, 3 and the next one 1, 3, 0, 2,
        // 4.
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 5);
    }

    testsupport::FakeHost host;
};

TEST_F(Sprite, SetsExactlyThePixelsOfItsPrimitivesWholeCutOrOffTheScreen) {
    for (const Figure& f : Figures) {
        const platform::Sprite sprite = platform::BuildSprite(f.Ops, 640);
        ASSERT_FALSE(sprite.Empty()) << f.Name;
        // Whole at the middle and touching each edge; one pixel over each edge; in the corners; far off.
        const int positions[][2] = {{320, 240},
                                    {-sprite.MinDx, 200},
                                    {639 - sprite.MaxDx, 200},
                                    {300, -sprite.MinDy},
                                    {300, 479 - sprite.MaxDy},
                                    {-sprite.MinDx - 1, 200},
                                    {640 - sprite.MaxDx, 200},
                                    {300, -sprite.MinDy - 1},
                                    {300, 480 - sprite.MaxDy},
                                    {2, 477},
                                    {637, 1},
                                    {-sprite.MaxDx, 100},
                                    {-sprite.MaxDx - 1, 100},
                                    {3000, -3000}};
        // The positions follow from each sprite's own extent. The ship's lines run from -35 to 25,
        // so x = 35 touches the left edge and 34 loses one column, while x = -25 leaves only its
        // last column on the screen and -26 none.
        for (const auto& pos : positions) {
            SCOPED_TRACE(std::string(f.Name) + " at " + std::to_string(pos[0]) + "," + std::to_string(pos[1]));
            ExpectSameAsPrimitives(f, pos[0], pos[1]);
        }
    }
}

TEST_F(Sprite, HonoursTheViewportsOriginAndClip) {
    // Taken by index, so a change in the order of Figures changes what is tested here.
    const Figure& bird = Figures[2];
    platform::SetViewPort(100, 50, 300, 150, true);
    // These count from the viewport's left edge at 100. The bird spans about 16 pixels each way,
    // so 40 shows it whole, 195 and -5 cut it at the right and left edges, and 300 puts it
    // outside.
    for (const int x : {40, 195, -5, 300}) {
        SCOPED_TRACE(x);
        ExpectSameAsPrimitives(bird, x, 30);
    }
    // With clipping off the viewport only moves the origin, and the screen clips.
    platform::SetViewPort(100, 50, 300, 150, false);
    ExpectSameAsPrimitives(bird, 400, 200);
    // The centre lands on 100 + 535 = 635, so the right wing passes column 639 and is cut by the
    // screen, whereas 400 above lands on 500 and stays whole.
    ExpectSameAsPrimitives(bird, 535, 200);
}

TEST_F(Sprite, LeavesToThePrimitivesAFigureWhoseCoordinatesCouldWrap) {
    const platform::Sprite sprite = platform::BuildSprite(Figures[1].Ops, 640);
    Paint();
    const std::vector<std::uint8_t> before = platform::Screen().Pixels;
    platform::Screen().Dirty.Clear();
    // The first two are one step too far: x plus Reach gives 32768 and x minus Reach gives -32769,
    // neither of which fits in 16 bits. The others do the same with y, or with both.
    const int wrapping[][2] = {{32767 - sprite.Reach + 1, 200}, {-32768 + sprite.Reach - 1, 200},
                               {300, 32767}, {-32768, -32768}};
    for (const auto& pos : wrapping) {
        SCOPED_TRACE(std::to_string(pos[0]) + "," + std::to_string(pos[1]));
        EXPECT_FALSE(platform::DrawSprite(sprite, static_cast<std::int16_t>(pos[0]), static_cast<std::int16_t>(pos[1])));
    }
    // A refusal must leave no trace, so that the caller can still draw the primitives on an
    // untouched screen.
    EXPECT_TRUE(platform::Screen().Pixels == before);
    EXPECT_TRUE(platform::Screen().Dirty.Empty());
    // Just short of a wrap it is the sprite's, and off the screen.
    EXPECT_TRUE(platform::DrawSprite(sprite, static_cast<std::int16_t>(32767 - sprite.Reach), 200));
    // Here x plus Reach is exactly 32767, which still fits, so the call succeeds though no pixel
    // changes.
    EXPECT_TRUE(platform::Screen().Pixels == before);
}

TEST_F(Sprite, AFigureReachingTooFarIsLeftToItsPrimitives) {
    // One pixel beyond the largest reach, the smallest case that must be turned down.
    const std::vector<SpriteOp> far = {Line(0, 0, platform::LargestSpriteReach + 1, 0)};
    const platform::Sprite sprite = platform::BuildSprite(far, 640);
    EXPECT_TRUE(sprite.Empty());
    // An empty sprite gives false rather than a successful drawing of nothing, so the figure isn't
    // lost silently.
    EXPECT_FALSE(platform::DrawSprite(sprite, 10, 10));
    // A sprite made for another row length is not used either.
    EXPECT_FALSE(platform::DrawSprite(platform::BuildSprite(Figures[0].Ops, 800), 320, 240));
}

TEST_F(Sprite, StopsTheProgramWithoutGraphicsAsEveryDrawingDoes) {
    const platform::Sprite sprite = platform::BuildSprite(Figures[0].Ops, 640);
    platform::CloseGraph();
    std::vector<std::string> console;
    platform::SetConsoleSink([&](std::string_view line) { console.emplace_back(line); });
    EXPECT_THROW(platform::DrawSprite(sprite, 320, 240), platform::ProgramExit);
    // The sink holds a reference to the local list, so it is removed before the list goes away. A
    // failed EXPECT_THROW doesn't end the test, so this line is reached then too.
    platform::SetConsoleSink({});
    EXPECT_EQ(console, std::vector<std::string>{"BGI Error: Graphics not initialized (use InitGraph)"});
}

}  // namespace
