// SPDX-License-Identifier: MIT
#include "platform/painter/palette.hpp"
#include "run/images/png_encoder.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/images/png.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using namespace platform;

// A screen that tells rows, columns and every colour apart, with bytes above 15 in it.
Framebuffer Pattern(int width, int height) {
    Framebuffer screen;
    screen.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.Set(x, y, static_cast<std::uint8_t>((x * 5 + y * 3) & 0x3F));
    return screen;
}

// Decodes the encoder's bytes with libpng, which checks every chunk's CRC and the zlib stream's Adler-32.
bool Decode(const std::vector<std::uint8_t>& png, Framebuffer& back, std::vector<std::uint32_t>& palette,
            std::string& error) {
    testsupport::TempDir dir;
    const std::string path = dir / "web.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    return ReadPngIndices(path, back, error, &palette);
}

TEST(PngWeb, LibpngReadsBackEveryIndexAndTheSixteenColours) {
    // The screens, and sizes whose filtered rows fill exactly one stored block, spill one byte into a second,
    // and fill exactly two.
    const std::pair<int, int> sizes[] = {{640, 480}, {640, 350}, {1, 1}, {256, 255}, {255, 256}, {256, 510}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Framebuffer screen = Pattern(width, height);
        const std::vector<std::uint8_t> png = EncodeIndexedPng(screen);
        ASSERT_FALSE(png.empty());

        Framebuffer back;
        std::vector<std::uint32_t> palette;
        std::string error;
        ASSERT_TRUE(Decode(png, back, palette, error)) << error;
        ASSERT_EQ(back.Width, width);
        ASSERT_EQ(back.Height, height);
        std::vector<std::uint8_t> expected = screen.Pixels;
        for (std::uint8_t& p : expected) p &= 15;
        EXPECT_EQ(back.Pixels, expected);
        EXPECT_EQ(palette, std::vector<std::uint32_t>(platform::DefaultPalette.begin(), platform::DefaultPalette.end()));
        // Bit depth 8 and colour type 3 (indexed) in the header.
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 3);
    }
}

// The chunks of a PNG file in their order: type and the whole chunk (length, type, data and CRC).
std::vector<std::pair<std::string, std::string>> Chunks(const std::vector<std::uint8_t>& png) {
    const std::string bytes(png.begin(), png.end());
    std::vector<std::pair<std::string, std::string>> chunks;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        if (at + 12 + length > bytes.size()) break;
        chunks.emplace_back(bytes.substr(at + 4, 4), bytes.substr(at, 12 + length));
        at += 12 + length;
    }
    EXPECT_EQ(at, bytes.size()) << "the file ends inside a chunk";
    return chunks;
}

TEST(PngWeb, AnEgaScreenshotSaysItsPixelsAreTallAsTheDesktopsDoes) {
    testsupport::TempDir dir;
    for (const auto& [width, height] : {std::pair{640, 350}, {640, 480}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Framebuffer screen = Pattern(width, height);
        std::vector<std::string> types;
        std::string physical;
        for (const auto& [type, chunk] : Chunks(EncodeIndexedPng(screen))) {
            if (type == "pHYs") physical = chunk;
            if (types.empty() || types.back() != type) types.push_back(type);
        }
        std::string error;
        ASSERT_TRUE(WritePng(dir / "desktop.png", screen, error)) << error;
        const std::string desktop = testsupport::ReadWholeFile(dir / "desktop.png");
        std::string desktopPhysical;
        for (const auto& [type, chunk] : Chunks(std::vector<std::uint8_t>(desktop.begin(), desktop.end())))
            if (type == "pHYs") desktopPhysical = chunk;
        if (height == 350) {
            EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "pHYs", "IDAT", "IEND"}));
            // Length 9; 48 pixels a unit across, 35 down, unit 0; and the same chunk, CRC and all, as libpng's.
            EXPECT_EQ(physical.substr(0, 17), std::string("\0\0\0\x09pHYs\0\0\0\x30\0\0\0\x23\0", 17));
            EXPECT_EQ(physical, desktopPhysical);
        } else {
            EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
            EXPECT_EQ(desktopPhysical, "");
        }
        Framebuffer back;
        std::vector<std::uint32_t> palette;
        ASSERT_TRUE(Decode(EncodeIndexedPng(screen), back, palette, error)) << error;
        std::vector<std::uint8_t> expected = screen.Pixels;
        for (std::uint8_t& p : expected) p &= 15;
        EXPECT_EQ(back.Pixels, expected);
    }
}

TEST(PngWeb, NoFileForAScreenThatIsNotThere) {
    EXPECT_TRUE(EncodeIndexedPng(Framebuffer{}).empty());
    Framebuffer torn = Pattern(8, 8);
    torn.Pixels.pop_back();
    EXPECT_TRUE(EncodeIndexedPng(torn).empty());
}

}  // namespace
}  // namespace run
