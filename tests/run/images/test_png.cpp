// SPDX-License-Identifier: MIT
#include "platform/painter/palette.hpp"
#include "run/images/png.hpp"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using namespace platform;

using Names = std::vector<std::string>;

// Reads a chunk's length field, most significant byte first, so 00 00 00 30 gives 48. The cast
// comes before the OR because a plain char may be signed: a byte such as 0xAA would otherwise
// widen to a negative number and set the high bits. The caller must make sure that four bytes
// exist from at.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The 16 colours a screenshot's palette must hold, in index order.
const std::vector<std::uint32_t> Colours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A screen that tells rows, columns and every colour apart, with the corners marked.
Framebuffer Pattern(int width, int height) {
    Framebuffer screen;
    screen.Resize(width, height);
    // Colours run in threes along a row and shift by 7 from one row to the next, so pixel (6, 2)
    // is 2 + 14 = 16, which wraps to 0. As 7 is odd, any 16 neighbouring rows start in 16
    // different colours.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.Set(x, y, static_cast<std::uint8_t>((x / 3 + y * 7) & 15));
    // The corners go in after the fill, which would overwrite them. On a 1x1 screen all four are
    // the same pixel and the last one, 12, stays. Both sides must be at least 1.
    screen.Set(0, 0, 15);
    screen.Set(width - 1, 0, 14);
    screen.Set(0, height - 1, 13);
    screen.Set(width - 1, height - 1, 12);
    return screen;
}

TEST(Png, DefaultPaletteIsTheSixteenColours) {
    const auto& palette = platform::DefaultPalette;
    EXPECT_EQ(std::vector<std::uint32_t>(palette.begin(), palette.end()), Colours);
}

TEST(Png, ScreenshotReadsBackIndexForIndexAtItsOwnSize) {
    testsupport::TempDir dir;
    // Each size writes to the same path, so the later rounds also cover replacing a file that is
    // already there.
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
        EXPECT_EQ(back.Pixels, screen.Pixels);
        EXPECT_EQ(palette, Colours);

        // Bit depth 8 and colour type 3 (indexed) in the header, then a palette of exactly 16 entries.
        const std::string bytes = testsupport::ReadWholeFile(path);
        // Eight signature bytes and the first chunk's length and type put its data at 16; width
        // and height take eight more, which leaves depth at 24 and colour type at 25.
        ASSERT_GT(bytes.size(), 41u);
        EXPECT_EQ(bytes[24], 8);
        EXPECT_EQ(bytes[25], 3);
        const std::size_t plte = bytes.find("PLTE");
        ASSERT_NE(plte, std::string::npos);
        // A chunk's length stands in the four bytes before its type: 0x30 is 48, three bytes for
        // each of 16 colours. The explicit size 4 keeps the leading zero bytes, at which a plain
        // literal would end.
        EXPECT_EQ(bytes.substr(plte - 4, 4), std::string("\0\0\0\x30", 4));
    }
}

// The chunks of a PNG file in their order: type and data.
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> chunks;
    // Skips the signature. Each chunk then takes 12 bytes besides its data: length, type and
    // checksum. The first, with 13 bytes of data, runs from 8 to 33. Checksums are stepped over,
    // not verified.
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = BigEndian32(bytes, at);
        // Stopping before at moves on leaves it short of the file's size, so the check after the
        // loop reports a cut chunk. Fewer than 12 trailing bytes show up the same way.
        if (at + 12 + length > bytes.size()) break;
        chunks.emplace_back(bytes.substr(at + 4, 4), bytes.substr(at + 8, length));
        at += 12 + length;
    }
    EXPECT_EQ(at, bytes.size()) << "the file ends inside a chunk";
    return chunks;
}

std::vector<std::string> Types(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::vector<std::string> types;
    // Image data may be split over several IDAT chunks, so a run of them counts as one. Any other
    // type is listed each time it occurs, which lets a doubled PLTE or pHYs show.
    for (const auto& chunk : chunks)
        if (types.empty() || types.back() != chunk.first || chunk.first != "IDAT") types.push_back(chunk.first);
    return types;
}

TEST(Png, ThePixelShapeShowsEveryScreenAtFourToThree) {
    const struct {
        int Width, Height;
        std::optional<PixelDensity> Expected;
    } cases[] = {
        {640, 480, std::nullopt},         // square pixels: the file as it always was
        {640, 350, PixelDensity{48, 35}},  // a pixel 35 wide for 48 high
        {320, 200, PixelDensity{6, 5}},
        {1, 1, PixelDensity{3, 4}},
        {4, 3, std::nullopt},
        {0, 480, std::nullopt},
        {640, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        const std::optional<PixelDensity> density = ScreenPixelDensity(c.Width, c.Height);
        EXPECT_EQ(density, c.Expected);
        // Shown at its density, the picture is 4:3: (width / X) : (height / Y) = 4 : 3.
        if (density) {
            // Multiplied out to stay in whole numbers: for 640x350 both sides are 67200. This
            // would also hold for 96:70, so it is the table above that demands lowest terms.
            EXPECT_EQ(std::uint64_t{3} * static_cast<std::uint64_t>(c.Width) * density->Y,
                      std::uint64_t{4} * static_cast<std::uint64_t>(c.Height) * density->X);
        }
    }
}

TEST(Png, AnEgaScreenshotSaysItsPixelsAreTallAndAVgaOneIsAsItWas) {
    testsupport::TempDir dir;
    const std::string path = dir / "shot.png";
    std::string error;

    ASSERT_TRUE(WritePng(path, Pattern(640, 350), error)) << error;
    auto chunks = Chunks(testsupport::ReadWholeFile(path));
    // Comparing the whole list also fixes the order: pHYs has to come before the image data.
    EXPECT_EQ(Types(chunks), (Names{"IHDR", "PLTE", "pHYs", "IDAT", "IEND"}));
    for (const auto& [type, data] : chunks) {
        // A missing pHYs would pass through this loop unnoticed; the list of types above is what
        // catches it.
        if (type != "pHYs") continue;
        // 48 pixels a unit across, 35 down, the unit no length (0).
        EXPECT_EQ(data, std::string("\0\0\0\x30\0\0\0\x23\0", 9));
    }
    Framebuffer back;
    ASSERT_TRUE(ReadPngIndices(path, back, error)) << error;
    // The density only describes the pixels: the indices come back at 640x350, with no row
    // stretched or repeated.
    EXPECT_EQ(back.Pixels, Pattern(640, 350).Pixels);

    ASSERT_TRUE(WritePng(path, Pattern(640, 480), error)) << error;
    chunks = Chunks(testsupport::ReadWholeFile(path));
    EXPECT_EQ(Types(chunks), (Names{"IHDR", "PLTE", "IDAT", "IEND"}));
    ASSERT_TRUE(ReadPngIndices(path, back, error)) << error;
    EXPECT_EQ(back.Pixels, Pattern(640, 480).Pixels);
}

TEST(Png, BytesAboveFifteenAreShownAsTheWindowShowsThem) {
    testsupport::TempDir dir;
    Framebuffer screen;
    screen.Resize(4, 1);
    screen.Set(0, 0, 0x1f);
    screen.Set(1, 0, 0x10);
    screen.Set(2, 0, 0xff);
    screen.Set(3, 0, 7);
    std::string error;
    ASSERT_TRUE(WritePng(dir / "odd.png", screen, error)) << error;
    Framebuffer back;
    ASSERT_TRUE(ReadPngIndices(dir / "odd.png", back, error)) << error;
    // Only the low four bits count: 0x1f and 0xff become 15, 0x10 becomes 0, and 7 stays as it is.
    EXPECT_EQ(back.Pixels, (std::vector<std::uint8_t>{15, 0, 15, 7}));
}

TEST(Png, FailedWritesLeaveNothingBehind) {
    testsupport::TempDir dir;
    const Framebuffer screen = Pattern(640, 350);
    std::string error;
    EXPECT_FALSE(WritePng(dir / "missing/shot.png", screen, error));
    EXPECT_EQ(error, dir / "missing/shot.png" + ": cannot create: No such file or directory");
    EXPECT_FALSE(WritePng(dir.Path(), screen, error));
    EXPECT_EQ(error, dir.Path() + ": is a directory");
    EXPECT_FALSE(WritePng(dir / "empty.png", Framebuffer{}, error));
    EXPECT_EQ(error, dir / "empty.png" + ": no screen to write (0x0)");
    // Checked after all three failures, so a leftover from any of them would show here.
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
    // The unnamed stream closes at the end of the statement, so the text is in the file before it
    // is read back.
    std::ofstream(text) << "not a picture at all";
    EXPECT_FALSE(ReadPngIndices(text, back, error));
    EXPECT_EQ(error, text + ": not a PNG file");

    // A good file cut short fails cleanly through libpng's error path.
    ASSERT_TRUE(WritePng(dir / "whole.png", Pattern(64, 64), error)) << error;
    const std::string bytes = testsupport::ReadWholeFile(dir / "whole.png");
    const std::string cut = dir / "cut.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(ReadPngIndices(cut, back, error));
    // rfind from position 0 can match only at the start, so this asks for the path as a prefix and
    // leaves the wording after it open.
    EXPECT_EQ(error.rfind(cut + ": ", 0), 0u) << error;
}

}  // namespace
}  // namespace run
