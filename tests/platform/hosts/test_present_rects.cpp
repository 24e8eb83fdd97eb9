// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/hosts/present_rects.hpp"

namespace {

using platform::Framebuffer;
using platform::PictureScaler;
using platform::PixelRect;

// Checks the scaler that paints a palette-indexed framebuffer into a 32-bit output picture, and
// its rectangle mappings in both directions. A scaler is first set with the framebuffer size and
// the picture's place, and only then painted with or asked for rectangles. The painting test
// compares each output pixel with a plain division formula, then repaints one part and compares it
// with the full picture. The last test goes from output rectangles back to framebuffer ones.
Framebuffer Screen(int w = 640, int h = 480) {
    Framebuffer fb;
    fb.Resize(w, h);
    return fb;
}

// W and H are the framebuffer's size; Picture is where it lands, in output pixels, and may start
// away from the corner.
struct ScaleCase {
    int W, H;
    PixelRect Picture;
};

TEST(PictureScaler, PaintsEveryOutputPixelFromItsNearestFramebufferPixelAndNothingElse) {
    const ScaleCase cases[] = {
        {640, 480, {0, 0, 1280, 960}},   // a whole scale
        {640, 350, {0, 32, 1280, 960}},  // tall pixels: 350 rows over 960
        {640, 480, {13, 7, 1000, 750}},  // a broken scale in a window of another shape
        {640, 480, {0, 0, 320, 240}},    // smaller than the screen
    };
    std::array<std::uint32_t, 16> palette{};
    // Sixteen distinct greys, index 10 giving 0xFFAAAAAA, so a wrong index shows as a wrong
    // colour. The top byte keeps them all different from the untouched marker.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x111111);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " in " + std::to_string(c.Picture.W) + "x" +
                     std::to_string(c.Picture.H));
        Framebuffer fb = Screen(c.W, c.H);
        // Neighbours in a row differ by 7 modulo 16. The i / 640 term shifts each row by one: 640
        // * 7 is a multiple of 16, so without it all rows would be alike and a wrong row would
        // pass.
        for (std::size_t i = 0; i < fb.Pixels.size(); ++i) fb.Pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) & 15);
        // Spare columns and rows past the picture catch painting beyond its right and bottom
        // edges.
        const int outW = c.Picture.X + c.Picture.W + 5;
        const int outH = c.Picture.Y + c.Picture.H + 3;
        const int pitch = outW * 4;
        PictureScaler scaler;
        scaler.Set(c.W, c.H, c.Picture);

        const std::uint32_t untouched = 0xDEADBEEF;
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(outW * outH), untouched);
        scaler.Paint(fb, {0, 0, c.W, c.H}, palette, reinterpret_cast<std::uint8_t*>(whole.data()), pitch);
        EXPECT_EQ(scaler.OutputOf({0, 0, c.W, c.H}), c.Picture);
        int wrong = 0;
        for (int oy = 0; oy < outH; ++oy) {
            for (int ox = 0; ox < outW; ++ox) {
                const std::uint32_t got = whole[static_cast<std::size_t>(oy * outW + ox)];
                const int px = ox - c.Picture.X;
                const int py = oy - c.Picture.Y;
                std::uint32_t want = untouched;
                if (px >= 0 && py >= 0 && px < c.Picture.W && py < c.Picture.H) {
                    // Rounds down to the source pixel: at 640 to 1280, output column 3 reads
                    // column 1; at 350 to 960, output row 100 reads row 36.
                    const int sx = px * c.W / c.Picture.W;
                    const int sy = py * c.H / c.Picture.H;
                    want = palette[fb.At(sx, sy)];
                }
                if (got != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);

        // A part painted alone gives the same pixels as the whole, inside its output rectangle only.
        const PixelRect part{37, 11, 70, 29};
        std::vector<std::uint32_t> alone(whole.size(), untouched);
        scaler.Paint(fb, part, palette, reinterpret_cast<std::uint8_t*>(alone.data()), pitch);
        const PixelRect out = scaler.OutputOf(part);
        int mismatched = 0;
        for (int oy = 0; oy < outH; ++oy) {
            for (int ox = 0; ox < outW; ++ox) {
                const bool inside = ox >= out.X && ox < out.X + out.W && oy >= out.Y && oy < out.Y + out.H;
                const std::size_t i = static_cast<std::size_t>(oy * outW + ox);
                if (alone[i] != (inside ? whole[i] : untouched)) ++mismatched;
            }
        }
        EXPECT_EQ(mismatched, 0);
    }
}

TEST(PictureScaler, TheScreenRectangleOfAnOutputRectangleIsTheSmallestWhoseOutputCoversIt) {
    const struct {
        ScaleCase scale;
        PixelRect out;
        // In the tall-pixel case output rows 14 to 25 map to 10.2 and 18.2, so rows 10 to 18 are
        // needed, nine in all.
        PixelRect screen;
    } cases[] = {
        // A whole scale: output pixels 1184 to 1271, rows 60 to 83 of a picture from row 32.
        {{640, 480, {0, 32, 1280, 960}}, {1184, 60, 88, 24}, {592, 14, 44, 12}},
        // Not on the blocks' edges: the blocks it touches, whole.
        {{640, 480, {0, 0, 1280, 960}}, {3, 5, 2, 1}, {1, 2, 2, 1}},
        // Tall pixels and a broken scale.
        {{640, 350, {0, 0, 640, 480}}, {600, 14, 36, 12}, {600, 10, 36, 9}},
        // Past the picture: cut to it; wholly beside it: nothing.
        {{640, 480, {0, 32, 1280, 960}}, {1270, 0, 40, 40}, {635, 0, 5, 4}},
        {{640, 480, {0, 32, 1280, 960}}, {0, 0, 100, 20}, {0, 0, 50, 0}},
    };
    for (const auto& c : cases) {
        PictureScaler scaler;
        scaler.Set(c.scale.W, c.scale.H, c.scale.Picture);
        const PixelRect screen = scaler.ScreenRectOf(c.out);
        EXPECT_EQ(screen, c.screen) << c.out.X << "," << c.out.Y;
        // One zero side is enough to be empty: the last case keeps a width of 50 with no height.
        if (screen.W == 0 || screen.H == 0) continue;
        // Its output covers the rectangle wherever the rectangle lies on the picture.
        const PixelRect back = scaler.OutputOf(screen);
        const PixelRect& p = c.scale.Picture;
        // Inequalities, since whole blocks may reach further: output columns 3 and 4 come back as
        // 2 to 5. The limits are cut to the picture because nothing outside it can be covered.
        // That the rectangle is the smallest rests on the exact comparison above.
        EXPECT_LE(back.X, std::max(c.out.X, p.X));
        EXPECT_LE(back.Y, std::max(c.out.Y, p.Y));
        EXPECT_GE(back.X + back.W, std::min(c.out.X + c.out.W, p.X + p.W));
        EXPECT_GE(back.Y + back.H, std::min(c.out.Y + c.out.H, p.Y + p.H));
    }
}

}  // namespace
