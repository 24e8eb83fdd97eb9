// SPDX-License-Identifier: MIT
// The window's status: its words, in order of precedence, and the overlay's box over the picture's top right
// corner, painted pixel for pixel in the 8x8 font.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/status_overlay.hpp"
#include "platform/hosts/window_geometry.hpp"
#include "platform/painter/font8x8.hpp"
#include "support/in_language.hpp"

namespace {

using platform::OverlayLayout;
using platform::PixelRect;
using platform::WindowStatus;

TEST(StatusOverlay, TheStatusSaysTheSavedFileThenThePlaybackThenThePause) {
    const testsupport::InLanguage czech(texts::Language::Czech);
    const struct {
        WindowStatus status;
        std::string text;
    } cases[] = {
        {{"", "", false}, ""},
        {{"", "", true}, "Pauza"},
        {{"", "prehravani 1:15 / 1:19, 1x", false}, "prehravani 1:15 / 1:19, 1x"},
        {{"vrtulnik-20261231-060000.png", "", true}, "ulozeno: vrtulnik-20261231-060000.png"},
        {{"a.png", "prehravani 0:01 / 0:08, pauza", false}, "ulozeno: a.png"},
        // A resume's unseen run says so rather than where it stands.
        {{"", "prehravani 0:00 / 4:10, 1x", false, true}, "Pokracovani"},
        {{"b.png", "prehravani 0:00 / 4:10, 1x", false, true}, "ulozeno: b.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::StatusText(c.status), c.text) << c.text;
}

// For an English locale the same words in English.
TEST(StatusOverlay, TheStatusInEnglish) {
    EXPECT_EQ(platform::StatusText({"", "", true}), "Paused");
    EXPECT_EQ(platform::StatusText({"a.png", "", true}), "saved: a.png");
    EXPECT_EQ(platform::StatusText({"", "", false, true}), "Resuming");
}

TEST(StatusOverlay, TheBoxSitsAtThePicturesTopRightWithLettersAsLargeAsItsWholeScale) {
    const struct {
        PixelRect picture;
        std::string text;
        PixelRect box;
        int unit;
    } cases[] = {
        // 640x480: letters of 8 pixels, 2 around them, 4 from the right edge, from row 14.
        {{0, 0, 640, 480}, "Pauza", {640 - 4 - 44, 14, 44, 12}, 1},
        // Fullscreen 1280x1024: the picture 1280x960 from row 32, everything twice as large.
        {{0, 32, 1280, 960}, "Pauza", {1280 - 8 - 88, 32 + 28, 88, 24}, 2},
        // A broken scale keeps the whole one below it; the top is row 14 of the picture's 480.
        {{100, 50, 900, 675}, "ab", {100 + 900 - 4 - 20, 50 + 19, 20, 12}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " over " + std::to_string(c.picture.W));
        const OverlayLayout layout = platform::PlaceOverlay(c.picture, c.text);
        EXPECT_EQ(layout.Box, c.box);
        EXPECT_EQ(layout.Unit, c.unit);
        EXPECT_EQ(layout.Shown, c.text);
        // Inside the picture, and clear of the field's top line (row 50 of 480).
        EXPECT_GE(layout.Box.X, c.picture.X);
        EXPECT_LE(layout.Box.Y + layout.Box.H, c.picture.Y + c.picture.H * 50 / 480);
    }
}

TEST(StatusOverlay, ANarrowPictureShowsTheTextsBeginningAndNoTextShowsNothing) {
    const std::string text = "prehravani 1:15 / 1:19, 16x";
    const OverlayLayout narrow = platform::PlaceOverlay({0, 0, 120, 90}, text);
    // 120 - 8 of margin - 4 of padding leaves room for 13 letters.
    EXPECT_EQ(narrow.Shown, "prehravani 1:");
    EXPECT_EQ(narrow.Box, (PixelRect{120 - 4 - 108, 2, 108, 12}));
    EXPECT_EQ(platform::PlaceOverlay({0, 0, 640, 480}, "").Box, PixelRect{});
    EXPECT_EQ(platform::PlaceOverlay({0, 0, 10, 8}, text).Box, PixelRect{});
}

TEST(StatusOverlay, ThePaintIsTheBoxInBackgroundAndTheGlyphsInInkAndNothingElse) {
    constexpr int W = 80;
    constexpr int H = 40;
    constexpr std::uint32_t Ink = 0xFFFFFF;
    constexpr std::uint32_t Back = 0x0000AA;
    constexpr std::uint32_t Untouched = 0x123456;
    for (const int unit : {1, 2}) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        std::vector<std::uint32_t> pixels(W * H, Untouched);
        OverlayLayout layout;
        layout.Unit = unit;
        layout.Shown = "P";
        layout.Box = {10, 5, 8 * unit + 4 * unit, 8 * unit + 4 * unit};
        platform::PaintOverlay(layout, Ink, Back, reinterpret_cast<std::uint8_t*>(pixels.data()), W * 4, W, H);
        const platform::Glyph8x8& glyph = *platform::FontGlyph('P');
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * W + x)];
                const bool inBox = x >= 10 && x < 10 + layout.Box.W && y >= 5 && y < 5 + layout.Box.H;
                if (!inBox) {
                    ASSERT_EQ(p, Untouched) << x << "," << y;
                    continue;
                }
                const int gx = (x - 10) / unit - 2;
                const int gy = (y - 5) / unit - 2;
                const bool set = gx >= 0 && gx < 8 && gy >= 0 && gy < 8 &&
                                 ((glyph[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1u) != 0;
                ASSERT_EQ(p, set ? Ink : Back) << x << "," << y;
            }
        }
    }
}

TEST(StatusOverlay, ABoxPastThePixelsEdgeIsCutThere) {
    constexpr int W = 20;
    constexpr int H = 10;
    std::vector<std::uint32_t> pixels(W * H, 0);
    OverlayLayout layout;
    layout.Shown = "xy";
    layout.Box = {12, 4, 20, 12};
    platform::PaintOverlay(layout, 1, 2, reinterpret_cast<std::uint8_t*>(pixels.data()), W * 4, W, H);
    int painted = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (pixels[static_cast<std::size_t>(y * W + x)] != 0) {
                ++painted;
                EXPECT_GE(x, 12);
                EXPECT_GE(y, 4);
            }
    EXPECT_EQ(painted, 8 * 6);
}

}  // namespace
