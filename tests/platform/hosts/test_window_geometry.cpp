// SPDX-License-Identifier: MIT
#include "platform/hosts/window_geometry.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WindowGeometry, PictureIsFourByThreeWithWholeScalesWhereTheyFillMostOfTheOutput) {
    struct Case {
        int W, H;
        PixelRect Expected;
    };
    const std::vector<Case> cases = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1280, 1024, {0, 32, 1280, 960}},      // bars above and below
        {1920, 1080, {320, 60, 1280, 960}},    // 2.25 fits: the whole 2 fills 89 %
        {1920, 1200, {320, 120, 1280, 960}},   // 2.5 fits: the whole 2 fills exactly 80 %
        {2560, 1440, {320, 0, 1920, 1440}},
        {800, 600, {80, 60, 640, 480}},
        {1366, 768, {171, 0, 1024, 768}},      // the whole 1 would fill 62 %: the 4:3 rectangle instead
        {960, 720, {0, 0, 960, 720}},
        {320, 240, {0, 0, 320, 240}},          // smaller than one framebuffer
        {1000, 300, {300, 0, 400, 300}},       // a wide, low window: bars left and right
        {300, 1000, {0, 387, 300, 225}},       // a tall, narrow one: bars above and below
        {0, 480, {}},
        {640, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        EXPECT_EQ(PictureRect(c.W, c.H), c.Expected);
    }
}

// Shapes a window takes: plain, scaled, fullscreen on common desktops, HiDPI at 2x and 1.5x, and EGA.
std::vector<WindowShape> Shapes() {
    return {
        {640, 480, 640, 480, 640, 480},
        {1280, 960, 1280, 960, 640, 480},
        {1920, 1440, 1920, 1440, 640, 480},
        {1280, 1024, 1280, 1024, 640, 480},
        {1920, 1080, 1920, 1080, 640, 480},
        {1366, 768, 1366, 768, 640, 480},
        {640, 480, 1280, 960, 640, 480},   // HiDPI 2x at window scale 1
        {1280, 960, 2560, 1920, 640, 480},
        {640, 480, 960, 720, 640, 480},    // HiDPI 1.5x
        {700, 500, 700, 500, 640, 480},    // a window dragged to a size of its own
        {640, 480, 640, 480, 640, 350},
        {1280, 960, 1280, 960, 640, 350},
        {1920, 1080, 1920, 1080, 640, 350},
        {640, 480, 1280, 960, 640, 350},
    };
}

std::string Describe(const WindowShape& s) {
    return std::to_string(s.WindowW) + "x" + std::to_string(s.WindowH) + " points, " + std::to_string(s.OutputW) +
           "x" + std::to_string(s.OutputH) + " pixels, screen " + std::to_string(s.ScreenW) + "x" +
           std::to_string(s.ScreenH);
}

TEST(WindowGeometry, WarpingToAPixelAndReadingThePointerBackGivesThatPixel) {
    // A warp whose own echo mapped to a neighbour would move the helicopter by itself.
    for (const WindowShape& shape : Shapes()) {
        SCOPED_TRACE(Describe(shape));
        int failures = 0;
        for (int y = 0; y < shape.ScreenH && failures < 5; ++y)
            for (int x = 0; x < shape.ScreenW && failures < 5; ++x) {
                const PixelPoint window = ScreenToWindow(shape, x, y);
                const PixelPoint back = WindowToScreen(shape, window.X, window.Y);
                if (back == PixelPoint{x, y}) continue;
                ++failures;
                ADD_FAILURE() << "(" << x << ", " << y << ") -> window (" << window.X << ", " << window.Y
                              << ") -> (" << back.X << ", " << back.Y << ")";
            }
    }
}

TEST(WindowGeometry, EveryRowAndColumnCanBePointedAtAndTheBarsGiveTheEdges) {
    for (const WindowShape& shape : Shapes()) {
        SCOPED_TRACE(Describe(shape));
        std::set<int> columns;
        std::set<int> rows;
        for (int x = -50; x < shape.WindowW + 50; ++x) columns.insert(WindowToScreen(shape, x, 0).X);
        for (int y = -50; y < shape.WindowH + 50; ++y) rows.insert(WindowToScreen(shape, 0, y).Y);
        EXPECT_EQ(static_cast<int>(columns.size()), shape.ScreenW);
        EXPECT_EQ(*columns.begin(), 0);
        EXPECT_EQ(*columns.rbegin(), shape.ScreenW - 1);
        EXPECT_EQ(static_cast<int>(rows.size()), shape.ScreenH);
        EXPECT_EQ(*rows.begin(), 0);
        EXPECT_EQ(*rows.rbegin(), shape.ScreenH - 1);
    }
}

TEST(WindowGeometry, PointsMapOntoTheNearestNeighbourPixels) {
    // At scale 2 with bars of 32 rows (1280x1024), points 2k and 2k + 1 of the picture are pixel k.
    const WindowShape shape{1280, 1024, 1280, 1024, 640, 480};
    struct Case {
        int X, Y;
        PixelPoint Expected;
    };
    const std::vector<Case> cases = {
        {0, 32, {0, 0}},     {1, 33, {0, 0}},     {2, 34, {1, 1}},     {1279, 991, {639, 479}},
        {1278, 990, {639, 479}}, {640, 512, {320, 240}}, {0, 0, {0, 0}},       {0, 31, {0, 0}},
        {0, 992, {0, 479}},  {0, 1023, {0, 479}}, {-5, -5, {0, 0}},   {5000, 5000, {639, 479}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("point (" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")");
        EXPECT_EQ(WindowToScreen(shape, c.X, c.Y), c.Expected);
    }
    EXPECT_EQ(ScreenToWindow(shape, 0, 0), (PixelPoint{1, 33}));
    EXPECT_EQ(ScreenToWindow(shape, 639, 479), (PixelPoint{1279, 991}));
    // Past the screen a warp goes to the edge pixel, never onto a bar.
    EXPECT_EQ(ScreenToWindow(shape, 700, 65000), (PixelPoint{1279, 991}));
}

TEST(WindowGeometry, FittingScaleLeavesRoomForTheFrameAndIsAtLeastOne) {
    struct Case {
        int W, H, Expected;
    };
    for (const Case& c : std::vector<Case>{
             {1280, 1024, 1}, {1920, 1080, 2}, {1920, 1200, 2}, {2560, 1440, 2}, {3840, 2160, 4}, {800, 600, 1},
             {640, 480, 1}, {300, 200, 1}, {1296, 1024, 2}}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        EXPECT_EQ(FittingScale(c.W, c.H), c.Expected);
    }
}

TEST(WindowGeometry, AScaleTooLargeForTheDesktopIsLoweredToTheLargestThatFits) {
    struct Case {
        int Asked, W, H, Expected;
    };
    for (const Case& c : std::vector<Case>{
             {16, 1280, 1024, 2},   // the picture itself fits twice; its frame is placed, not counted
             {2, 1280, 1024, 2},
             {2, 1279, 1024, 1},    // one column short
             {2, 1280, 959, 1},     // one row short
             {3, 1920, 1440, 3},    // exactly
             {16, 3840, 2160, 4},
             {1, 1920, 1080, 1},    // a scale that fits is kept, however small
             {5, 300, 200, 1},      // never below 1
             {4, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.Asked) + " on " + std::to_string(c.W) + "x" + std::to_string(c.H));
        EXPECT_EQ(ScaleThatFits(c.Asked, c.W, c.H), c.Expected);
    }
}

TEST(WindowGeometry, AWindowIsCentredInTheUsableAreaWithItsTitleBarOnIt) {
    struct Case {
        std::string Name;
        PixelRect Usable;
        int W, H, FrameTop;
        PixelPoint Expected;
    };
    const std::vector<Case> cases = {
        {"centred", {0, 0, 1920, 1080}, 1280, 960, 0, {320, 60}},
        {"centred with room for the title bar", {0, 0, 1920, 1080}, 1280, 960, 24, {320, 60}},
        {"a panel at the top", {0, 40, 1920, 1040}, 1280, 960, 0, {320, 80}},
        {"a panel at the left", {64, 0, 1856, 1080}, 640, 480, 0, {672, 300}},
        {"as wide as the area", {0, 0, 1280, 1024}, 1280, 960, 20, {0, 32}},
        {"a title bar higher than the room above", {0, 0, 1280, 1024}, 1280, 960, 40, {0, 40}},
        {"as high as the area: the title bar stays on it", {0, 0, 1280, 960}, 1280, 960, 24, {0, 24}},
        {"higher than the area", {0, 30, 1280, 900}, 1280, 960, 22, {0, 52}},
        {"wider than the area, on a second monitor", {1920, 0, 1024, 768}, 1280, 960, 20, {1920, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WindowPosition(c.Usable, c.W, c.H, c.FrameTop), c.Expected);
    }
}

TEST(WindowGeometry, AWindowIsWhollyInTheAreaWithItsTitleBar) {
    const PixelRect usable{0, 40, 1280, 984};
    struct Case {
        std::string Name;
        PixelRect Window;
        int FrameTop;
        bool Expected;
    };
    const std::vector<Case> cases = {
        {"inside", {100, 100, 640, 480}, 20, true},
        {"at every edge", {0, 60, 1280, 964}, 20, true},
        {"the title bar over the panel", {0, 59, 640, 480}, 20, false},
        {"a column past the left", {-1, 100, 640, 480}, 20, false},
        {"a column past the right", {641, 100, 640, 480}, 20, false},
        {"a row past the bottom", {0, 545, 640, 480}, 20, false},
        {"larger than the area", {0, 60, 1281, 480}, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WhollyIn(usable, c.Window, c.FrameTop), c.Expected);
    }
}

TEST(WindowGeometry, TheMouseSpeedScalesRelativeMotionAndKeepsItsRemainders) {
    const WindowShape once{640, 480, 640, 480, 640, 480};
    const WindowShape twice{1280, 960, 1280, 960, 640, 480};
    struct Case {
        int Speed;
        WindowShape Shape;
        int Dx, Dy;
        PixelPoint Expected;
    };
    for (const Case& c : std::vector<Case>{
             {100, once, 10, -10, {10, -10}},
             {200, once, 10, -10, {20, -20}},
             {50, once, 10, -10, {5, -5}},
             {10, once, 100, 0, {10, 0}},
             {1000, once, 3, 1, {30, 10}},
             {200, twice, 10, 10, {10, 10}},   // twice the speed on a picture twice the size: a point a pixel
             {150, once, 2, -2, {3, -3}}}) {
        SCOPED_TRACE("speed " + std::to_string(c.Speed) + ", " + std::to_string(c.Dx) + " " + std::to_string(c.Dy));
        MotionScaler scaler(c.Speed);
        EXPECT_EQ(scaler.Add(c.Shape, c.Dx, c.Dy), c.Expected);
    }
    // At half speed single points add up: every second one moves a pixel, in both directions.
    MotionScaler half(50);
    std::vector<int> moved;
    for (int i = 0; i < 4; ++i) moved.push_back(half.Add(once, 1, 0).X);
    EXPECT_EQ(moved, (std::vector<int>{0, 1, 0, 1}));
    int back = 0;
    for (int i = 0; i < 10; ++i) back += half.Add(once, -1, 0).X;
    EXPECT_EQ(back, -5);
    // A tenth of the speed: a hundred points are ten pixels, with nothing lost on the way.
    MotionScaler slow(10);
    int total = 0;
    for (int i = 0; i < 100; ++i) total += slow.Add(once, 0, 1).Y;
    EXPECT_EQ(total, 10);
}

TEST(WindowGeometry, RelativeMotionMovesByPicturePixelsAndKeepsTheRemainders) {
    struct Step {
        int Dx, Dy;
        PixelPoint Expected;
    };
    struct Case {
        std::string Name;
        WindowShape Shape;
        std::vector<Step> Steps;
    };
    const std::vector<Case> cases = {
        {"scale 1", {640, 480, 640, 480, 640, 480}, {{5, -3, {5, -3}}, {-640, 479, {-640, 479}}}},
        {"scale 2: two points a pixel", {1280, 960, 1280, 960, 640, 480},
         {{1, 1, {0, 0}}, {1, 1, {1, 1}}, {-1, 0, {0, 0}}, {-1, 0, {-1, 0}}, {7, -7, {3, -3}}, {1, -1, {1, -1}}}},
        {"HiDPI 2x at window scale 1: a point is a pixel", {640, 480, 1280, 960, 640, 480}, {{1, -1, {1, -1}}}},
        {"EGA: 48 points are 35 rows", {640, 480, 640, 480, 640, 350}, {{0, 48, {0, 35}}, {0, -48, {0, -35}}}},
        {"bars do not change the speed", {1280, 1024, 1280, 1024, 640, 480}, {{4, 4, {2, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MotionScaler scaler;
        for (const Step& s : c.Steps) EXPECT_EQ(scaler.Add(c.Shape, s.Dx, s.Dy), s.Expected);
    }

    // Slow motion adds up to the same distance as one fast move.
    const WindowShape third{1920, 1440, 1920, 1440, 640, 480};
    MotionScaler slow;
    int total = 0;
    for (int i = 0; i < 100; ++i) total += slow.Add(third, 1, 0).X;
    EXPECT_EQ(total, 33);

    // A reset, and a new window shape, forget what was left over.
    MotionScaler scaler;
    const WindowShape twice{1280, 960, 1280, 960, 640, 480};
    EXPECT_EQ(scaler.Add(twice, 1, 1), (PixelPoint{0, 0}));
    scaler.Reset();
    EXPECT_EQ(scaler.Add(twice, 1, 1), (PixelPoint{0, 0}));
    EXPECT_EQ(scaler.Add(third, 2, 2), (PixelPoint{0, 0}));
    EXPECT_EQ(scaler.Add(third, 1, 1), (PixelPoint{1, 1}));
}

}  // namespace
}  // namespace platform
