/*
 * Writes screens as indexed PNG files and reads them back, comparing size, pixel indices and
 * palette. A patterned framebuffer goes through WritePng to a file in a temporary directory and
 * returns through ReadPngIndices, and a few header bytes are also checked directly. The remaining
 * tests cover pixel values above 15, targets that cannot be written, and input that is no complete
 * PNG, where both functions return false and fill the error text.
 */
#include "platform/painter/palette.hpp"
#include "run/png.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using namespace platform;

using Names = std::vector<std::string>;

// The 16 colours a screenshot's palette must hold, in index order.
const std::vector<std::uint32_t> Colours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A screen that tells rows, columns and every colour apart, with the corners marked.
Framebuffer Pattern(int width, int height) {
    Framebuffer screen;
    screen.Resize(width, height);
    // Each value covers three columns and a row step adds 7, so x = 4, y = 2 gives (1 + 14) & 15 =
    // 15. As 7 shares no factor with 16, sixteen rows run through all the colours in any column.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.Set(x, y, static_cast<std::uint8_t>((x / 3 + y * 7) & 15));
    // The order matters on a 1x1 screen, where all four corners are one pixel and the last write
    // leaves 12.
    screen.Set(0, 0, 15);
    screen.Set(width - 1, 0, 14);
    screen.Set(0, height - 1, 13);
    screen.Set(width - 1, height - 1, 12);
    return screen;
}

TEST(Png, DefaultPaletteIsTheSixteenColours) {
    const auto& palette = platform::DefaultPalette;
    // Order counts as well as content, because a pixel's value is the position of its colour in
    // this list.
    EXPECT_EQ(std::vector<std::uint32_t>(palette.begin(), palette.end()), Colours);
}

TEST(Png, ScreenshotReadsBackIndexForIndexAtItsOwnSize) {
    testsupport::TempDir dir;
    // The path is the same each round, so the second and third writes also replace an existing
    // picture, down to the smallest screen of one pixel.
    for (const auto& [width, height] : {std::pair{640, 480}, {640, 350}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::string path = dir / "shot.png";
        const Framebuffer screen = Pattern(width, height);
        std::string error;
        ASSERT_TRUE(WritePng(path, screen, error)) << error;
        EXPECT_EQ(dir.Names(), Names{"shot.png"}) << "no temporary may be left";

        Framebuffer back;
        std::vector<std::uint32_t> palette;
        ASSERT_TRUE(ReadPngIndices(path, back, error, &palette)) << error;
        EXPECT_EQ(back.Width, width);
        EXPECT_EQ(back.Height, height);
        // The pattern stays within 0 to 15, so the indices have to come back without any masking.
        EXPECT_EQ(back.Pixels, screen.Pixels);
        EXPECT_EQ(palette, Colours);

        // Bit depth 8 and colour type 3 (indexed) in the header, then a palette of exactly 16 entries.
        const std::string bytes = testsupport::ReadWholeFile(path);
        // The signature and header chunk take 33 bytes, and the next chunk's length and type 8
        // more, which makes the fixed offsets below valid. Depth sits at 24: 8 signature bytes, 8
        // of chunk length and type, then 8 of width and height.
        ASSERT_GT(bytes.size(), 41u);
        EXPECT_EQ(bytes[24], 8);
        EXPECT_EQ(bytes[25], 3);
        const std::size_t plte = bytes.find("PLTE");
        ASSERT_NE(plte, std::string::npos);
        // The four bytes before a chunk's type are its big-endian length: 0x30 is 48, or 16
        // entries of 3 bytes. The explicit length 4 keeps the zero bytes, at which a plain C
        // string would end.
        EXPECT_EQ(bytes.substr(plte - 4, 4), std::string("\0\0\0\x30", 4));
    }
}

TEST(Png, BytesAboveFifteenAreShownAsTheWindowShowsThem) {
    testsupport::TempDir dir;
    Framebuffer screen;
    screen.Resize(4, 1);
    // The low four bits decide: 0x1f becomes 15, 0x10 becomes 0, 0xff becomes 15, and 7 stays as
    // it is.
    screen.Set(0, 0, 0x1f);
    screen.Set(1, 0, 0x10);
    screen.Set(2, 0, 0xff);
    screen.Set(3, 0, 7);
    std::string error;
    ASSERT_TRUE(WritePng(dir / "odd.png", screen, error)) << error;
    Framebuffer back;
    ASSERT_TRUE(ReadPngIndices(dir / "odd.png", back, error)) << error;
    EXPECT_EQ(back.Pixels, (std::vector<std::uint8_t>{15, 0, 15, 7}));
}

TEST(Png, FailedWritesLeaveNothingBehind) {
    testsupport::TempDir dir;
    // A valid screen, so the first two failures can come from nothing but the path.
    const Framebuffer screen = Pattern(640, 350);
    std::string error;
    EXPECT_FALSE(WritePng(dir / "missing/shot.png", screen, error));
    EXPECT_EQ(error, dir / "missing/shot.png" + ": cannot create: No such file or directory");
    EXPECT_FALSE(WritePng(dir.Path(), screen, error));
    EXPECT_EQ(error, dir.Path() + ": is a directory");
    EXPECT_FALSE(WritePng(dir / "empty.png", Framebuffer{}, error));
    EXPECT_EQ(error, dir / "empty.png" + ": no screen to write (0x0)");
    EXPECT_TRUE(dir.Names().empty());

    // A full disk is found while libpng is writing; the error comes back as a value, not a crash.
    EXPECT_FALSE(WritePng("/dev/full", screen, error));
    EXPECT_EQ(error, "/dev/full: cannot write: No space left on device");
}

TEST(Png, ReadingRejectsWhatIsNotAnIndexedPng) {
    testsupport::TempDir dir;
    std::string error;
    Framebuffer back;
    EXPECT_FALSE(ReadPngIndices(dir / "none.png", back, error));
    EXPECT_EQ(error, dir / "none.png" + ": cannot open: No such file or directory");

    const std::string text = dir / "text.png";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(text) << "not a picture at all";
    EXPECT_FALSE(ReadPngIndices(text, back, error));
    EXPECT_EQ(error, text + ": not a PNG file");

    // A good file cut short fails cleanly through libpng's error path.
    ASSERT_TRUE(WritePng(dir / "whole.png", Pattern(64, 64), error)) << error;
    const std::string bytes = testsupport::ReadWholeFile(dir / "whole.png");
    const std::string cut = dir / "cut.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(ReadPngIndices(cut, back, error));
    // Just the path prefix is pinned; the wording after it is left open.
    EXPECT_EQ(error.rfind(cut + ": ", 0), 0u) << error;
}

}  // namespace
}  // namespace run
