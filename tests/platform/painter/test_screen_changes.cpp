// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/painter/screen_changes.hpp"

namespace {

using platform::ChangeFinder;
using platform::DirtyRect;
using platform::Framebuffer;
using platform::PixelRect;

Framebuffer Screen(int w = 640, int h = 480) {
    Framebuffer fb;
    fb.Resize(w, h);
    return fb;
}

DirtyRect All(const Framebuffer& fb) {
    DirtyRect d;
    d.AddRect(0, 0, fb.Width - 1, fb.Height - 1);
    return d;
}

bool Covers(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H) return true;
    return false;
}

TEST(ChangeFinder, ReportsTheTilesThatDifferFromWhatWasShownAndOnlyThose) {
    Framebuffer fb = Screen();
    ChangeFinder finder;
    finder.Reset(fb.Width, fb.Height);
    // Drawing over the shown picture with the same colours changes nothing.
    EXPECT_TRUE(finder.Find(fb, All(fb)).empty());

    const int changed[][2] = {{0, 0}, {639, 479}, {100, 57}, {131, 57}, {320, 200}};
    for (const auto& p : changed) fb.Pixels[static_cast<std::size_t>(p[1] * 640 + p[0])] = 9;
    const std::vector<PixelRect> rects = finder.Find(fb, All(fb));
    for (const auto& p : changed) EXPECT_TRUE(Covers(rects, p[0], p[1])) << p[0] << "," << p[1];
    // Each rectangle is made of whole tiles (or the edge of the dirty area) that hold a change.
    int area = 0;
    for (const PixelRect& r : rects) area += r.W * r.H;
    // Five tiles: 100 and 131 lie in neighbouring tiles of one row, which make one rectangle.
    EXPECT_EQ(area, 5 * platform::TileWidth * platform::TileHeight);
    // What was sent is what is shown now.
    EXPECT_TRUE(finder.Find(fb, All(fb)).empty());
}

TEST(ChangeFinder, MergesNeighbouringTilesOfARowAndLooksOnlyWithinTheDirtyArea) {
    Framebuffer fb = Screen();
    ChangeFinder finder;
    finder.Reset(fb.Width, fb.Height);
    for (int x = 10; x <= 90; ++x) fb.Pixels[static_cast<std::size_t>(20 * 640 + x)] = 3;  // tiles 0..2 of row 2
    fb.Pixels[static_cast<std::size_t>(20 * 640 + 300)] = 3;                                // tile 9
    DirtyRect left;
    left.AddRect(5, 16, 95, 23);
    const std::vector<PixelRect> first = finder.Find(fb, left);
    ASSERT_EQ(first.size(), 1u);
    // Clipped to the dirty area, which the change finder trusts: nothing outside it was drawn.
    EXPECT_EQ(first[0], (PixelRect{5, 16, 91, 8}));
    // The change outside the dirty area is still to be shown once an area holds it.
    DirtyRect right;
    right.AddRect(200, 0, 400, 100);
    const std::vector<PixelRect> second = finder.Find(fb, right);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], (PixelRect{288, 16, 32, 8}));
}

TEST(ChangeFinder, StartsAfreshForAScreenOfAnotherSize) {
    Framebuffer vga = Screen();
    ChangeFinder finder;
    finder.Reset(640, 480);
    Framebuffer ega = Screen(640, 350);
    ega.Pixels.back() = 1;
    const std::vector<PixelRect> rects = finder.Find(ega, All(ega));
    EXPECT_TRUE(Covers(rects, 639, 349));
}

DirtyRect Box(int x0, int y0, int x1, int y1) {
    DirtyRect box;
    box.AddRect(x0, y0, x1, y1);
    return box;
}

bool operator==(const DirtyRect& a, const DirtyRect& b) {
    return a.Empty() ? b.Empty() : a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

TEST(ChangeFinder, NarrowsTheDirtyAreaToTheSmallestBoxOfThePixelsThatDiffer) {
    Framebuffer fb = Screen(100, 60);
    ChangeFinder finder;
    finder.Reset(fb.Width, fb.Height);
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Changed;
        DirtyRect Dirty;
        DirtyRect Expected;
    } cases[] = {
        {"nothing differs", {}, Box(0, 0, 99, 59), DirtyRect{}},
        {"one pixel", {{40, 30}}, Box(0, 0, 99, 59), Box(40, 30, 40, 30)},
        {"corners of a box inside the dirty area", {{12, 5}, {70, 41}, {3, 20}}, Box(2, 2, 80, 50), Box(3, 5, 70, 41)},
        {"the screen's far corner", {{99, 59}}, Box(90, 50, 99, 59), Box(99, 59, 99, 59)},
        // Outside the dirty area nothing was drawn, so nothing there is looked at.
        {"beyond the dirty area", {{50, 50}, {10, 10}}, Box(0, 0, 20, 20), Box(10, 10, 10, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [x, y] : c.Changed) fb.Pixels[static_cast<std::size_t>(y * fb.Width + x)] ^= 7;
        const std::vector<PixelRect> rects = finder.Find(fb, c.Dirty);
        EXPECT_TRUE(finder.Differing() == c.Expected)
            << finder.Differing().x0 << "," << finder.Differing().y0 << " " << finder.Differing().x1 << ","
            << finder.Differing().y1;
        // The box and the tiles say the same: every pixel of the box's corners lies in a tile.
        if (!c.Expected.Empty()) {
            EXPECT_TRUE(Covers(rects, c.Expected.x0, c.Expected.y0));
            EXPECT_TRUE(Covers(rects, c.Expected.x1, c.Expected.y1));
        } else {
            EXPECT_TRUE(rects.empty());
        }
        // What differed outside the dirty area is seen once an area holds it.
        finder.Find(fb, Box(0, 0, 99, 59));
    }
}

TEST(ChangeFinder, AfterForgettingWhatWasShownReportsTheWholeScreenOnce) {
    Framebuffer fb = Screen(70, 20);
    ChangeFinder finder;
    finder.Reset(fb.Width, fb.Height);
    finder.Forget();
    // Whatever it holds and wherever it was drawn: every row of tiles is one rectangle across the screen.
    const std::vector<PixelRect> rects = finder.Find(fb, Box(3, 3, 4, 4));
    EXPECT_EQ(rects, (std::vector<PixelRect>{{0, 0, 70, 8}, {0, 8, 70, 8}, {0, 16, 70, 4}}));
    EXPECT_TRUE(finder.Differing() == Box(0, 0, 69, 19));
    // Then it knows the screen again.
    EXPECT_TRUE(finder.Find(fb, Box(0, 0, 69, 19)).empty());
    EXPECT_TRUE(finder.Differing().Empty());
}

}  // namespace
