#include "platform/painter/palette.hpp"
#include "run/png_encoder.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/png.hpp"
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

TEST(PngWeb, NoFileForAScreenThatIsNotThere) {
    EXPECT_TRUE(EncodeIndexedPng(Framebuffer{}).empty());
    Framebuffer torn = Pattern(8, 8);
    torn.Pixels.pop_back();
    EXPECT_TRUE(EncodeIndexedPng(torn).empty());
}

}  // namespace
}  // namespace run
