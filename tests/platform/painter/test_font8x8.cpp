// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>

#include "platform/painter/font8x8.hpp"

namespace {

// Checks the 8x8 font through FontGlyph, which gives a null pointer for a character without a
// glyph and otherwise eight row bytes; the shapes are tested by general rules, not against stored
// pictures.
TEST(Font8x8, PrintableCharactersAloneHaveGlyphs) {
    for (int c = 0; c < 256; ++c) EXPECT_EQ(platform::FontGlyph(static_cast<std::uint8_t>(c)) != nullptr, c >= 32 && c <= 126) << c;
}

TEST(Font8x8, EveryGlyphIsDistinctAndOnlySpaceIsBlank) {
    std::map<platform::Glyph8x8, int> seen;
    for (int c = 32; c <= 126; ++c) {
        const platform::Glyph8x8& g = *platform::FontGlyph(static_cast<std::uint8_t>(c));
        int lit = 0;
        // Counts rows with a lit pixel, which is enough to tell a blank glyph from a drawn one.
        for (const std::uint8_t row : g) lit += row != 0;
        EXPECT_EQ(lit == 0, c == ' ') << static_cast<char>(c);
        // The map keeps the first character with each shape, so a failure can name both twins.
        const auto [it, fresh] = seen.emplace(g, c);
        EXPECT_TRUE(fresh) << static_cast<char>(c) << " looks like " << static_cast<char>(it->second);
    }
}

TEST(Font8x8, CapitalsAndDigitsFillRowsZeroToSixAndKeepTheGapColumn) {
    for (const auto& [first, last] : {std::pair{'A', 'Z'}, std::pair{'0', '9'}}) {
        for (char c = first; c <= last; ++c) {
            SCOPED_TRACE(c);
            const platform::Glyph8x8& g = *platform::FontGlyph(static_cast<std::uint8_t>(c));
            EXPECT_NE(g[0], 0);
            EXPECT_NE(g[6], 0);
            EXPECT_EQ(g[7], 0);
            // Bit 0 is the rightmost column; left empty, it keeps adjoining letters apart.
            for (const std::uint8_t row : g) EXPECT_EQ(row & 1, 0);
        }
    }
    // Descenders use the last row.
    for (const char c : {'g', 'j', 'p', 'q', 'y'}) EXPECT_NE((*platform::FontGlyph(static_cast<std::uint8_t>(c)))[7], 0) << c;
}

}  // namespace
