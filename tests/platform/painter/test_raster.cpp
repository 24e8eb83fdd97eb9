// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/painter/font8x8.hpp"
#include "platform/painter/raster.hpp"

namespace {

using platform::ClipRect;
using platform::Framebuffer;
using platform::Origin;
using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Checks the drawing of lines, rectangles, ellipses, text and fills by painting into small
// framebuffers and comparing the pixels. The helpers turn a framebuffer into the set of
// coordinates that hold one colour, then shift, clip or measure that set, so an expectation can be
// listed by hand or taken from another drawing. Several clipping tests draw a shape twice, once
// whole and once clipped, and demand that the second equals the visible part of the first. Rows
// count downward and rectangles include both corners. Random cases come from a generator with a
// fixed seed, so a failure repeats.
Framebuffer Blank(int w, int h, std::uint8_t fill = 0) {
    Framebuffer fb;
    fb.Resize(w, h);
    std::fill(fb.Pixels.begin(), fb.Pixels.end(), fill);
    return fb;
}

// Corners are inclusive, so a 640 by 480 screen gives 0, 0, 639, 479.
ClipRect Whole(const Framebuffer& fb) {
    return ClipRect{0, 0, fb.Width - 1, fb.Height - 1};
}

// Works only if the colour asked for differs from the background, since it looks at the final
// picture and not at what was drawn.
PixelSet PixelsOf(const Framebuffer& fb, std::uint8_t color) {
    PixelSet s;
    for (int y = 0; y < fb.Height; ++y)
        for (int x = 0; x < fb.Width; ++x)
            if (fb.At(x, y) == color) s.insert({x, y});
    return s;
}

// Pixels relative to a centre, as (dx, dy) with dy down.
PixelSet Relative(const PixelSet& s, int cx, int cy) {
    PixelSet r;
    for (const auto& [x, y] : s) r.insert({x - cx, y - cy});
    return r;
}

PixelSet Inside(const PixelSet& s, const ClipRect& c) {
    PixelSet r;
    for (const auto& p : s)
        if (c.Contains(p.first, p.second)) r.insert(p);
    return r;
}

ClipRect BoxOf(const PixelSet& s) {
    // Starts inside out, so the first pixel sets all four sides; an empty set leaves the box
    // inverted.
    ClipRect b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const auto& [x, y] : s) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

// Walks outward from one pixel to its eight neighbours, diagonals included, and compares the
// number reached with the size of the set. An empty set counts as connected.
bool EightConnected(const PixelSet& s) {
    if (s.empty()) return true;
    PixelSet seen{*s.begin()};
    std::vector<Pixel> todo{*s.begin()};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Pixel n{x + dx, y + dy};
                // The insert succeeds just once for a pixel, so none is queued twice and the loop
                // ends.
                if (s.count(n) && seen.insert(n).second) todo.push_back(n);
            }
    }
    return seen.size() == s.size();
}

// A deterministic stream of test coordinates.
struct Lcg {
    std::uint32_t state;
    int Next(int lo, int hi) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped. Both limits can occur: Next(0, 99) takes the remainder by 100 and gives 0 to
        // 99. hi must not be below lo.
        return lo + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    }
};

// Both ends must lie inside the w by h buffer if the set is to hold the full line.
PixelSet LinePixels(int x1, int y1, int x2, int y2, int w = 64, int h = 64) {
    Framebuffer fb = Blank(w, h);
    platform::DrawLine(fb, Whole(fb), Origin{}, x1, y1, x2, y2, 1);
    return PixelsOf(fb, 1);
}

PixelSet EllipsePixels(int start, int end, int rx, int ry) {
    // Leaves ten pixels around the outline, so that a stray pixel just beyond a radius is seen and
    // not clipped away. With rx 12 the buffer is 45 wide, the centre is at 22 and the outline runs
    // from 10 to 34.
    const int w = 2 * rx + 21;
    const int h = 2 * ry + 21;
    Framebuffer fb = Blank(w, h);
    platform::DrawEllipse(fb, Whole(fb), Origin{}, w / 2, h / 2, start, end, rx, ry, 1);
    return Relative(PixelsOf(fb, 1), w / 2, h / 2);
}

// ---------------------------------------------------------------------------
// Clipping

TEST(RasterClip, ClipToScreenKeepsThePartOfTheRectangleOnTheFramebuffer) {
    const Framebuffer fb = Blank(10, 6);
    const struct {
        const char* name;
        ClipRect clip;
        bool empty;
        ClipRect want;
    } cases[] = {
        {"inside", {2, 1, 5, 4}, false, {2, 1, 5, 4}},
        {"the whole screen, edges included", {0, 0, 9, 5}, false, {0, 0, 9, 5}},
        {"past every edge", {-3, -2, 20, 9}, false, {0, 0, 9, 5}},
        {"over the right and bottom edges", {7, 4, 10, 6}, false, {7, 4, 9, 5}},
        {"one pixel past the right edge", {10, 0, 12, 3}, true, {}},
        {"wholly above", {1, -5, 3, -1}, true, {}},
        {"empty to begin with", {4, 2, 3, 2}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipRect got = platform::ClipToScreen(fb, c.clip);
        EXPECT_EQ(got.Empty(), c.empty);
        // The corners of an empty result are not compared, since an empty rectangle may be
        // expressed in many ways.
        if (!c.empty) {
            EXPECT_EQ(std::tie(got.x0, got.y0, got.x1, got.y1), std::tie(c.want.x0, c.want.y0, c.want.x1, c.want.y1));
        }
    }
}

// ---------------------------------------------------------------------------
// Lines

TEST(RasterLine, ExactPixelsIncludingBothEnds) {
    const struct {
        int x1, y1, x2, y2;
        PixelSet expected;
    } cases[] = {
        {2, 3, 2, 3, {{2, 3}}},
        {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {5, 1, 5, 4, {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        // Half-way steps round up along the run: the step comes at the middle.
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 2, 6, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(LinePixels(c.x1, c.y1, c.x2, c.y2), c.expected);
        // Swapping the ends must not move a pixel, which matters where the line passes exactly
        // between two rows. From 0,0 to 4,1 the height at x = 2 is one half and goes to row 1, and
        // it has to do so from 4,1 back to 0,0 as well.
        EXPECT_EQ(LinePixels(c.x2, c.y2, c.x1, c.y1), c.expected);
    }
}

TEST(RasterLine, EveryLineIsOneConnectedPixelPerMajorStep) {
    for (int x2 = 0; x2 <= 24; ++x2)
        for (int y2 = 0; y2 <= 24; ++y2) {
            SCOPED_TRACE(testing::Message() << "12,12 - " << x2 << "," << y2);
            const PixelSet s = LinePixels(12, 12, x2, y2, 25, 25);
            // The longer axis decides the count: from 12,12 to 24,15 there are 12 steps and 13
            // pixels. When both ends coincide, there are no steps and one pixel.
            const int steps = std::max(std::abs(x2 - 12), std::abs(y2 - 12));
            ASSERT_EQ(s.size(), static_cast<std::size_t>(steps + 1));
            EXPECT_TRUE(s.count({12, 12}));
            EXPECT_TRUE(s.count({x2, y2}));
            EXPECT_TRUE(EightConnected(s));
            // The extent equals the distance between the ends, so no pixel overshoots them.
            EXPECT_EQ(BoxOf(s).x1 - BoxOf(s).x0, std::abs(x2 - 12));
            EXPECT_EQ(BoxOf(s).y1 - BoxOf(s).y0, std::abs(y2 - 12));
        }
}

TEST(RasterLine, ClippingKeepsExactlyTheVisiblePixelsOfTheWholeLine) {
    Lcg rng{7};
    const ClipRect clip{40, 30, 89, 79};
    Framebuffer whole = Blank(180, 170);
    Framebuffer clipped = Blank(120, 110);
    for (int n = 0; n < 2000; ++n) {
        // With the origin 30, 30 the ends fall on columns 0 to 179 and rows 0 to 169, exactly the
        // size of the larger buffer, so the reference line is never cut. In the smaller buffer the
        // same ends may lie up to 30 pixels outside.
        const int x1 = rng.Next(-30, 149), y1 = rng.Next(-30, 139);
        const int x2 = rng.Next(-30, 149), y2 = rng.Next(-30, 139);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
        // The whole line, drawn 30 pixels in from the edges of a larger buffer.
        std::fill(whole.Pixels.begin(), whole.Pixels.end(), 0);
        platform::DrawLine(whole, Whole(whole), Origin{30, 30}, x1, y1, x2, y2, 1);
        std::fill(clipped.Pixels.begin(), clipped.Pixels.end(), 0);
        platform::DrawLine(clipped, clip, Origin{}, x1, y1, x2, y2, 1);
        // Compares the pixels outside the clip too, where nothing may have been painted. Cutting a
        // line must not shift its steps either: the visible part has to follow the rounding of the
        // full line.
        for (int y = 0; y < clipped.Height; ++y)
            for (int x = 0; x < clipped.Width; ++x)
                ASSERT_EQ(clipped.At(x, y), clip.Contains(x, y) ? whole.At(x + 30, y + 30) : 0) << x << "," << y;
    }
}

TEST(RasterLine, ScreenEdgesAreInclusiveAndNothingLandsPastThem) {
    Framebuffer fb = Blank(640, 480);
    platform::DrawLine(fb, Whole(fb), Origin{}, -5, 479, 700, 479, 1);
    platform::DrawLine(fb, Whole(fb), Origin{}, 639, -3, 639, 600, 1);
    // This line runs one column left of the screen and the next one a row below it, so neither
    // adds to the expected set.
    platform::DrawLine(fb, Whole(fb), Origin{}, -1, 0, -1, 479, 1);
    platform::DrawLine(fb, Whole(fb), Origin{}, 0, 480, 639, 480, 1);
    PixelSet expected;
    for (int x = 0; x < 640; ++x) expected.insert({x, 479});
    for (int y = 0; y < 480; ++y) expected.insert({639, y});
    EXPECT_EQ(PixelsOf(fb, 1), expected);
}

TEST(RasterLine, FarEndpointsDoNotOverflow) {
    Framebuffer fb = Blank(640, 480);
    // The ends are 65535 apart on both axes. The product of two such distances is 4294836225,
    // beyond the range of a signed 32-bit integer.
    platform::DrawLine(fb, Whole(fb), Origin{}, -32768, -32768, 32767, 32767, 1);
    PixelSet diagonal;
    for (int i = 0; i < 480; ++i) diagonal.insert({i, i});
    EXPECT_EQ(PixelsOf(fb, 1), diagonal);

    // Over 65535 steps the single step down comes half-way, at x = 0.
    fb = Blank(640, 480);
    // Half of 65535 steps is 32767.5, so step 32768 is the first past the middle, and it lands on
    // x = -32768 + 32768 = 0. The visible part therefore lies wholly on row 1.
    platform::DrawLine(fb, Whole(fb), Origin{}, -32768, 0, 32767, 1, 1);
    PixelSet row;
    for (int x = 0; x < 640; ++x) row.insert({x, 1});
    EXPECT_EQ(PixelsOf(fb, 1), row);

    // The same with the origin of a viewport at the far corner added.
    fb = Blank(640, 480);
    // The origin is subtracted from the coordinates beforehand, so the sum is the same line as
    // above, but the starting x passed in is -33407, which no longer fits 16 bits.
    platform::DrawLine(fb, Whole(fb), Origin{639, 479}, -32768 - 639, -479, 32767 - 639, 1 - 479, 1);
    EXPECT_EQ(PixelsOf(fb, 1), row);
}

TEST(RasterLine, DirtyRectangleCoversWhatWasDrawn) {
    Framebuffer fb = Blank(100, 100);
    // Anything marked before this point would widen the rectangle under test.
    fb.Dirty.Clear();
    // On this line x + y is 95, so within the clip it runs from 10, 85 to 85, 10. The dirty
    // rectangle must be 10 to 85 both ways, which is tighter than the clip and than the box of the
    // end points.
    platform::DrawLine(fb, ClipRect{10, 10, 89, 89}, Origin{}, 0, 95, 95, 0, 1);
    const ClipRect drawn = BoxOf(PixelsOf(fb, 1));
    EXPECT_EQ(fb.Dirty.x0, drawn.x0);
    EXPECT_EQ(fb.Dirty.y0, drawn.y0);
    EXPECT_EQ(fb.Dirty.x1, drawn.x1);
    EXPECT_EQ(fb.Dirty.y1, drawn.y1);
    fb.Dirty.Clear();
    // Row 5 lies above the clip, which begins at row 10, so nothing is drawn and nothing may be
    // marked.
    platform::DrawLine(fb, ClipRect{10, 10, 89, 89}, Origin{}, 0, 5, 99, 5, 1);
    EXPECT_TRUE(fb.Dirty.Empty());
}

TEST(RasterRectangle, OutlineWithInclusiveCornersAndClipping) {
    Framebuffer fb = Blank(20, 20);
    // The corners come in reverse order, 8, 6 before 1, 1. With the origin added, the outline
    // covers columns 3 to 10 and rows 4 to 9.
    platform::DrawRectangle(fb, Whole(fb), Origin{2, 3}, 8, 6, 1, 1, 1);
    PixelSet expected;
    for (int x = 3; x <= 10; ++x) expected.insert({x, 4}), expected.insert({x, 9});
    for (int y = 4; y <= 9; ++y) expected.insert({3, y}), expected.insert({10, y});
    EXPECT_EQ(PixelsOf(fb, 1), expected);

    fb = Blank(20, 20);
    // The clip removes the left side at column 3 and the bottom at row 9. The cut must stay open:
    // no new edge may appear along the clip.
    const ClipRect clip{5, 0, 19, 6};
    platform::DrawRectangle(fb, clip, Origin{2, 3}, 8, 6, 1, 1, 1);
    EXPECT_EQ(PixelsOf(fb, 1), Inside(expected, clip));
}

// ---------------------------------------------------------------------------
// Ellipses

TEST(RasterEllipse, WholeOutlineIsSymmetricConnectedAndSpansExactlyTheRadii) {
    // Very flat, very narrow and large shapes join the full grid of radii from 1 to 24, since an
    // outline is most easily broken where it turns sharply.
    std::vector<std::pair<int, int>> radii{{40, 1}, {1, 40}, {60, 3}, {3, 60}, {64, 33}, {200, 150}};
    for (int rx = 1; rx <= 24; ++rx)
        for (int ry = 1; ry <= 24; ++ry) radii.emplace_back(rx, ry);
    for (const auto& [rx, ry] : radii) {
        SCOPED_TRACE(testing::Message() << "rx " << rx << " ry " << ry);
        const PixelSet s = EllipsePixels(0, 360, rx, ry);
        const ClipRect box = BoxOf(s);
        ASSERT_EQ(box.x0, -rx);
        ASSERT_EQ(box.x1, rx);
        ASSERT_EQ(box.y0, -ry);
        ASSERT_EQ(box.y1, ry);
        for (const Pixel& p : {Pixel{rx, 0}, Pixel{-rx, 0}, Pixel{0, ry}, Pixel{0, -ry}}) ASSERT_TRUE(s.count(p));
        for (const auto& [x, y] : s) {
            ASSERT_TRUE(s.count({-x, y}));
            ASSERT_TRUE(s.count({x, -y}));
        }
        ASSERT_TRUE(EightConnected(s));
        // An outline, not a filled shape, and each of its pixels listed once.
        ASSERT_FALSE(s.count({0, 0}));
        // A set hides duplicates, so the length of the built list is held against it; a pixel
        // listed twice would make the list longer.
        ASSERT_EQ(platform::BuildArc(rx, ry, 0, 360).Points.size(), s.size());
    }
}

TEST(RasterEllipse, ArcsSelectTheOutlineByParametricAngle) {
    const int rx = 12;
    const int ry = 7;
    // The arcs below are expected to be cut from this outline, so an arc may not round a pixel
    // differently from the full ellipse.
    const PixelSet whole = EllipsePixels(0, 360, rx, ry);
    auto part = [&](auto keep) {
        PixelSet r;
        for (const auto& p : whole)
            if (keep(p.first, -p.second)) r.insert(p);  // dy up
        return r;
    };
    // Angles start at the right and run counter-clockwise, with 90 at the top. Both ends belong to
    // the arc, so the top pixel is in 0..90 and in 90..180. An end below the start passes through
    // 0, as in 270..90, and 450..630 is the same arc as 90..270. A span of a full turn or more
    // gives the whole outline, while equal angles give a single pixel.
    const struct {
        int start, end;
        PixelSet expected;
    } cases[] = {
        {0, 90, part([](int x, int y) { return x >= 0 && y >= 0; })},
        {90, 180, part([](int x, int y) { return x <= 0 && y >= 0; })},
        {180, 270, part([](int x, int y) { return x <= 0 && y <= 0; })},
        {270, 360, part([](int x, int y) { return x >= 0 && y <= 0; })},
        {0, 180, part([](int, int y) { return y >= 0; })},
        {180, 360, part([](int, int y) { return y <= 0; })},
        {90, 270, part([](int x, int) { return x <= 0; })},
        {270, 90, part([](int x, int) { return x >= 0; })},
        {450, 630, part([](int x, int) { return x <= 0; })},
        {0, 360, whole},
        {360, 720, whole},
        {0, 1000, whole},
        {45, 405, whole},
        {0, 0, {{rx, 0}}},
        {360, 360, {{rx, 0}}},
        {90, 90, {{0, -ry}}},
        {180, 180, {{-rx, 0}}},
        {270, 270, {{0, ry}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        EXPECT_EQ(EllipsePixels(c.start, c.end, rx, ry), c.expected);
    }
}

TEST(RasterEllipse, ArcsMeetWithoutGapsOrStrayPixels) {
    // Any split of an arc into two at an inner angle gives back the arc.
    for (const auto& [rx, ry] : {std::pair{20, 9}, std::pair{6, 2}, std::pair{3, 30}}) {
        const PixelSet whole = EllipsePixels(0, 360, rx, ry);
        for (int cut = 0; cut < 360; cut += 15) {
            SCOPED_TRACE(testing::Message() << rx << "x" << ry << " cut " << cut);
            // The first part takes 100 degrees and the second the other 260. A cut at 300 gives
            // 300..400 and 400..660, so parts that pass 360 are covered as well.
            PixelSet joined = EllipsePixels(cut, cut + 100, rx, ry);
            const PixelSet second = EllipsePixels(cut + 100, cut + 360, rx, ry);
            joined.insert(second.begin(), second.end());
            EXPECT_EQ(joined, whole);
            // Drawn again because joined has taken in the second part by now.
            const PixelSet first = EllipsePixels(cut, cut + 100, rx, ry);
            for (const auto& p : first) EXPECT_TRUE(whole.count(p));
            EXPECT_TRUE(EightConnected(first));
        }
    }
}

TEST(RasterEllipse, AZeroRadiusGivesTheStraightSegment) {
    auto column = [](int from, int to) {
        PixelSet r;
        for (int y = from; y <= to; ++y) r.insert({0, y});
        return r;
    };
    auto row = [](int from, int to) {
        PixelSet r;
        for (int x = from; x <= to; ++x) r.insert({x, 0});
        return r;
    };
    EXPECT_EQ(EllipsePixels(0, 360, 0, 5), column(-5, 5));
    // The angles still choose the part: from 0 to 180 the height rises from 0 to 5 and falls back,
    // which is the upper half, rows -5 to 0.
    EXPECT_EQ(EllipsePixels(0, 180, 0, 5), column(-5, 0));
    EXPECT_EQ(EllipsePixels(180, 360, 0, 5), column(0, 5));
    EXPECT_EQ(EllipsePixels(0, 360, 7, 0), row(-7, 7));
    EXPECT_EQ(EllipsePixels(90, 270, 7, 0), row(-7, 0));
    EXPECT_EQ(EllipsePixels(270, 90, 7, 0), row(0, 7));
    // With both radii zero the segment shrinks to the centre pixel.
    EXPECT_EQ(EllipsePixels(0, 360, 0, 0), (PixelSet{{0, 0}}));
}

TEST(RasterEllipse, ClippingKeepsExactlyTheVisiblePixels) {
    const ClipRect clip{30, 20, 69, 59};
    Lcg rng{11};
    for (int n = 0; n < 400; ++n) {
        // Shifted by 50 and with radii up to 40, the outline stays within columns 10 to 189 and
        // rows 10 to 169 of the larger buffer, so the reference is never cut.
        const int cx = rng.Next(0, 99), cy = rng.Next(0, 79);
        const int rx = rng.Next(0, 40), ry = rng.Next(0, 40);
        // The angles are drawn independently, so arcs that run through 0 and angles above 360
        // occur too.
        const int start = rng.Next(0, 719), end = rng.Next(0, 719);
        SCOPED_TRACE(testing::Message() << cx << "," << cy << " " << start << ".." << end << " " << rx << "x" << ry);
        Framebuffer whole = Blank(200, 180);
        platform::DrawEllipse(whole, Whole(whole), Origin{50, 50}, cx, cy, start, end, rx, ry, 1);
        PixelSet expected;
        for (const auto& [x, y] : PixelsOf(whole, 1))
            if (clip.Contains(x - 50, y - 50)) expected.insert({x - 50, y - 50});
        Framebuffer clipped = Blank(100, 80);
        platform::DrawEllipse(clipped, clip, Origin{}, cx, cy, start, end, rx, ry, 1);
        ASSERT_EQ(PixelsOf(clipped, 1), expected);
    }
}

TEST(RasterEllipse, HugeRadiiDoNotOverflow) {
    // The right end of an ellipse whose centre lies far off the screen to the left.
    Framebuffer fb = Blank(640, 480);
    // The centre is at x = -65215, which puts the right end exactly on column 320.
    platform::DrawEllipse(fb, Whole(fb), Origin{}, 320 - 65535, 240, 0, 360, 65535, 65535, 1);
    const PixelSet s = PixelsOf(fb, 1);
    EXPECT_TRUE(s.count({320, 240}));
    EXPECT_EQ(BoxOf(s).x1, 320);
    // At 240 rows from the centre, the curve has moved left by about 240 * 240 / (2 * 65535), or
    // 0.44 of a pixel. A pixel left of column 300 can therefore only come from wrong arithmetic.
    for (const auto& [x, y] : s) EXPECT_GE(x, 300);
}

TEST(RasterEllipse, BuiltArcDrawsTheSameAsADirectCallAtAnyStride) {
    // Built for rows of 640 pixels but drawn below on rows of 50 as well, where positions worked
    // out for the other width would land in the wrong place.
    const platform::Arc kept = platform::BuildArc(10, 5, 0, 360, 640);
    const platform::Arc plain = platform::BuildArc(10, 5, 0, 360);
    for (const int width : {640, 50}) {
        Framebuffer a = Blank(width, 40), b = Blank(width, 40), c = Blank(width, 40);
        platform::DrawArc(a, Whole(a), Origin{}, 20, 20, kept, 1);
        platform::DrawArc(b, Whole(b), Origin{}, 20, 20, plain, 1);
        platform::DrawEllipse(c, Whole(c), Origin{}, 20, 20, 0, 360, 10, 5, 1);
        EXPECT_EQ(a.Pixels, c.Pixels);
        EXPECT_EQ(b.Pixels, c.Pixels);
    }
}

// ---------------------------------------------------------------------------
// Text

TEST(RasterText, SetsOnlyGlyphPixelsFromTheTopLeftCorner) {
    // A background other than 0 shows whether the unlit bits of a glyph leave the picture alone.
    Framebuffer fb = Blank(40, 20, 9);
    platform::DrawText(fb, Whole(fb), Origin{1, 2}, 3, 4, "A\x01" "g", 14);
    const platform::Glyph8x8& a = *platform::FontGlyph('A');
    const platform::Glyph8x8& g = *platform::FontGlyph('g');
    for (int y = 0; y < fb.Height; ++y)
        for (int x = 0; x < fb.Width; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            std::uint8_t expected = 9;
            // The origin adds to the position: 2 + 4 puts the top row at 6, and 1 + 3 puts the
            // first column at 4.
            const int row = y - 6;
            if (row >= 0 && row < 8) {
                // 'A' at x 4, nothing for the unprintable character, 'g' two cells on.
                const int colA = x - 4, colG = x - 20;
                // The high bit of a row byte is the leftmost pixel, so column 0 tests 0x80 and
                // column 7 tests 0x01.
                if (colA >= 0 && colA < 8 && (a[static_cast<std::size_t>(row)] & (0x80 >> colA))) expected = 14;
                if (colG >= 0 && colG < 8 && (g[static_cast<std::size_t>(row)] & (0x80 >> colG))) expected = 14;
            }
            ASSERT_EQ(fb.At(x, y), expected);
        }
}

TEST(RasterText, ClipsPartOfAGlyphAtEveryEdge) {
    const std::string_view text = "W";
    Framebuffer whole = Blank(30, 30);
    platform::DrawText(whole, Whole(whole), Origin{}, 11, 11, text, 1);
    const PixelSet all = PixelsOf(whole, 1);
    ASSERT_FALSE(all.empty());
    // The glyph cell covers 11 to 18 both ways. The first four clips each cut it from one side at
    // 14, and the last leaves a window inside it.
    for (const ClipRect clip : {ClipRect{14, 0, 29, 29}, ClipRect{0, 0, 14, 29}, ClipRect{0, 14, 29, 29},
                                ClipRect{0, 0, 29, 14}, ClipRect{12, 12, 16, 16}}) {
        SCOPED_TRACE(testing::Message() << clip.x0 << "," << clip.y0 << "," << clip.x1 << "," << clip.y1);
        Framebuffer fb = Blank(30, 30);
        platform::DrawText(fb, clip, Origin{}, 11, 11, text, 1);
        EXPECT_EQ(PixelsOf(fb, 1), Inside(all, clip));
    }
    // Off the screen on all sides: nothing, and no fault.
    Framebuffer fb = Blank(30, 30);
    // Four glyphs are 32 pixels wide, so at x = -32 the text ends at column -1, just off the
    // screen. Likewise y = -8 ends at row -1, and 30 is the first column or row past the end.
    for (const auto& [x, y] : {Pixel{-32, 0}, Pixel{30, 0}, Pixel{0, -8}, Pixel{0, 30}, Pixel{-32768, -32768}})
        platform::DrawText(fb, Whole(fb), Origin{}, x, y, "WWWW", 1);
    EXPECT_TRUE(PixelsOf(fb, 1).empty());
    // A text reaching in from the far left shows its last glyph in the first cell.
    platform::DrawText(fb, Whole(fb), Origin{}, -24, 11, "...W", 1);
    // The three dots take 24 columns, so the last glyph starts at column 0. The reference starts
    // at column 11 on the same rows, hence the shift by 11 in x alone.
    EXPECT_EQ(Relative(PixelsOf(fb, 1), 0, 0), Relative(all, 11, 0));
}

// ---------------------------------------------------------------------------
// Fills

TEST(RasterFillRect, FillsTheInclusiveAreaWithinTheClip) {
    Framebuffer fb = Blank(20, 10, 3);
    // The clip goes beyond the 20 columns of the buffer, and the area beyond its 10 rows. What the
    // two share is columns 5 to 9 and rows 2 to 7.
    platform::FillRect(fb, ClipRect{5, 0, 30, 7}, ClipRect{2, 2, 9, 12}, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(fb.At(x, y), (x >= 5 && x <= 9 && y >= 2 && y <= 7) ? 0 : 3) << x << "," << y;
}

// With each bit set, a fill paints the fill colour everywhere and the background colour nowhere.
constexpr platform::Pattern8x8 Solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A screen of border colour 15 with the region's pixels carved out in colour 0.
Framebuffer Carved(int w, int h, const PixelSet& region) {
    Framebuffer fb = Blank(w, h, 15);
    for (const auto& [x, y] : region) fb.Set(x, y, 0);
    return fb;
}

PixelSet Rect(int x0, int y0, int x1, int y1) {
    PixelSet r;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) r.insert({x, y});
    return r;
}

PixelSet Union(std::initializer_list<PixelSet> parts) {
    PixelSet r;
    for (const auto& p : parts) r.insert(p.begin(), p.end());
    return r;
}

TEST(RasterFloodFill, FillsTheWholeConnectedAreaAndStopsAtTheBorder) {
    // A U whose arms rise from a common bottom, with a comb of teeth hanging into it,
    // a separate pocket, and a square that touches the U only at a corner.
    const PixelSet u = Union({Rect(2, 2, 5, 30), Rect(2, 26, 40, 30), Rect(36, 2, 40, 30), Rect(10, 5, 30, 8),
                              Rect(12, 9, 12, 25), Rect(18, 9, 18, 25), Rect(24, 9, 24, 25), Rect(6, 6, 9, 6),
                              Rect(31, 6, 35, 6)});
    const PixelSet pocket = Rect(45, 2, 50, 8);
    // Its corner 41, 31 touches the U at 40, 30 diagonally only, so a fill that spread across
    // diagonals would leak into it.
    const PixelSet corner = Rect(41, 31, 44, 34);
    Framebuffer fb = Carved(60, 40, Union({u, pocket, corner}));
    // The seed is in the right arm. The links on row 6 and the teeth down to row 26 form closed
    // loops, so the fill comes to the same places from several sides and must also turn back
    // upward.
    platform::FloodFillArea(fb, Whole(fb), Origin{}, 38, 3, 15, Solid, 1, 0);
    EXPECT_EQ(PixelsOf(fb, 1), u);
    EXPECT_EQ(PixelsOf(fb, 0), Union({pocket, corner}));
    // The remaining pixels must all still have the border colour, so the fill has not painted over
    // its own limit.
    EXPECT_EQ(PixelsOf(fb, 15).size(), 60u * 40u - u.size() - pocket.size() - corner.size());
}

TEST(RasterFloodFill, FillsOverOtherColoursAndStopsAtTheClip) {
    Framebuffer fb = Blank(40, 30, 0);
    for (int x = 0; x < 40; x += 3) fb.Set(x, 10, 7);  // not the border: filled over
    const ClipRect clip{5, 4, 24, 19};
    // Origin and seed add up to 8, 7. The border colour 15 does not occur in this picture, so the
    // clip alone stops the fill.
    platform::FloodFillArea(fb, clip, Origin{5, 4}, 3, 3, 15, Solid, 2, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t before = (y == 10 && x % 3 == 0) ? 7 : 0;
            EXPECT_EQ(fb.At(x, y), clip.Contains(x, y) ? 2 : before) << x << "," << y;
        }
}

TEST(RasterFloodFill, PatternBitsFollowAbsoluteScreenPositions) {
    const platform::Pattern8x8 pattern{0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
    const PixelSet region = Union({Rect(3, 5, 25, 9), Rect(20, 10, 22, 21), Rect(9, 18, 35, 21)});
    Framebuffer fb = Carved(40, 30, region);
    // The seed lands on 21, 19. Neither it nor the origin is a multiple of 8 in both directions,
    // so a pattern counted from either would be shifted.
    platform::FloodFillArea(fb, Whole(fb), Origin{7, 3}, 14, 16, 15, pattern, 4, 0);
    for (const auto& [x, y] : region) {
        // The row picks the byte and the high bit is the leftmost column: x = 21 is column 5 of
        // its cell and needs a shift by 2.
        const bool set = (pattern[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1;
        EXPECT_EQ(fb.At(x, y), set ? 4 : 0) << x << "," << y;
    }
    EXPECT_EQ(PixelsOf(fb, 15).size(), 40u * 30u - region.size());
}

TEST(RasterFloodFill, EndsWhenThePaintLooksLikeTheBorderOrTheStart) {
    const PixelSet region = Union({Rect(1, 1, 20, 3), Rect(1, 4, 3, 15), Rect(1, 13, 20, 15)});
    const PixelSet rest = Rect(0, 0, 24, 19);
    // Painting in the border colour.
    Framebuffer fb = Carved(25, 20, region);
    // Painted pixels now look like the border, yet the fill must still get round the bends of the
    // region and cover it all.
    platform::FloodFillArea(fb, Whole(fb), Origin{}, 10, 2, 15, Solid, 15, 0);
    EXPECT_EQ(PixelsOf(fb, 15), rest);
    // A pattern that paints the start colour, and half of it the border colour.
    const platform::Pattern8x8 stripes{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    fb = Carved(25, 20, region);
    platform::FloodFillArea(fb, Whole(fb), Origin{}, 10, 2, 15, stripes, 15, 0);
    for (const auto& [x, y] : region) EXPECT_EQ(fb.At(x, y), x % 8 < 4 ? 15 : 0) << x << "," << y;
    fb = Carved(25, 20, region);
    // A pattern without set bits paints the background colour 0 over pixels that are 0 already.
    // The picture does not change, and the fill must still come to an end.
    platform::FloodFillArea(fb, Whole(fb), Origin{}, 10, 2, 15, platform::Pattern8x8{}, 5, 0);
    EXPECT_EQ(PixelsOf(fb, 0), region);
}

TEST(RasterFloodFill, NothingForASeedOnTheBorderOrOutsideTheClip) {
    const PixelSet region = Rect(2, 2, 10, 10);
    const Framebuffer before = Carved(20, 20, region);
    // In turn: a seed on the border, one left of and above the clip, one right of it, one off the
    // screen to the left, and one on row 20, the first below the screen.
    for (const auto& [x, y, clip] : {std::tuple{1, 1, ClipRect{0, 0, 19, 19}}, std::tuple{5, 5, ClipRect{6, 6, 19, 19}},
                                     std::tuple{5, 5, ClipRect{0, 0, 4, 19}}, std::tuple{-1, 5, ClipRect{0, 0, 19, 19}},
                                     std::tuple{5, 20, ClipRect{0, 0, 19, 19}}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // Each case starts from an untouched copy, so a stray pixel from one cannot show up in the
        // next.
        Framebuffer fb = before;
        platform::FloodFillArea(fb, clip, Origin{}, x, y, 15, Solid, 1, 0);
        EXPECT_EQ(fb.Pixels, before.Pixels);
    }
}

}  // namespace
