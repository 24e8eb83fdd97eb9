// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "game/int_to_str.hpp"
#include "objects/vrtulnik.hpp"
#include "support/game_fixture.hpp"

namespace {

// Checks the score line and the closing report by the pixels and rates they leave. For the score,
// TopRow takes what the game drew and Expected draws the same figures with plain platform calls,
// so the two can be compared byte for byte. UpdateScore draws only when lives or hits differ from
// those last shown, which makes the order of changes and calls matter. ShowReport waits for a key,
// so the tests push one before calling it.
class Score : public testsupport::GameTest {
protected:
    void SetUp() override { StartGame(); }
    // The top text row, as it would look with just these figures on it.
    static std::vector<std::uint8_t> TopRow() {
        // Pixels holds one byte per pixel, row after row, so the first 640 * 8 = 5120 bytes are
        // rows 0 to 7, the height of the text.
        const auto& px = platform::Screen().Pixels;
        return {px.begin(), px.begin() + 640 * 8};
    }
    static std::vector<std::uint8_t> Expected(std::string_view lives, std::string_view hits) {
        // The drawing below goes to the live screen, so a full copy is kept and put back; the
        // game's own picture survives the call.
        platform::Framebuffer saved = platform::Screen();
        // With the port set to the whole screen, the text positions do not depend on the port the
        // game left behind.
        platform::SetViewPort(0, 0, 639, 479, true);
        for (int y = 0; y < 8; ++y) {
            platform::SetColor(0);
            platform::Line(0, static_cast<std::int16_t>(y), 639, static_cast<std::int16_t>(y));
        }
        platform::SetColor(15);
        platform::OutTextXY(159, 0, lives);
        platform::OutTextXY(319, 0, hits);
        // Must be copied before the screen is restored, or it would hold the game's row instead of
        // the expected one.
        std::vector<std::uint8_t> row = TopRow();
        platform::Screen() = saved;
        return row;
    }
};

TEST(IntToStr, SignedDecimalWithoutPadding) {
    EXPECT_EQ(game::IntToStr(0), "0");
    EXPECT_EQ(game::IntToStr(-1), "-1");
    EXPECT_EQ(game::IntToStr(17), "17");
    EXPECT_EQ(game::IntToStr(-32768), "-32768");
    // The largest signed 32-bit value: a 16-bit parameter could not carry it.
    EXPECT_EQ(game::IntToStr(2147483647), "2147483647");
}

TEST_F(Score, FirstRefreshDrawsThreeAndZero) {
    hra().UpdateScore();
    EXPECT_EQ(hra().LivesShown, 3);
    // HitsShown starts at -1, which no real count equals, so even 0 hits count as a change and get
    // drawn.
    EXPECT_EQ(hra().HitsShown, 0);
    EXPECT_EQ(TopRow(), Expected("3", "0"));
}

TEST_F(Score, UnchangedScoreDrawsNothingAndChangesRedrawBoth) {
    hra().UpdateScore();
    // Emptied after the first drawing, so whatever is marked now comes from the second call.
    platform::Screen().Dirty.Clear();
    hra().UpdateScore();
    EXPECT_TRUE(platform::Screen().Dirty.Empty());
    hra().HitCount = 12;
    hra().UpdateScore();
    EXPECT_EQ(TopRow(), Expected("3", "12"));
    hra().Helicopters.GoTo(1);
    // Lives are the helicopters left in the list, so deleting one takes the figure from 3 to 2.
    hra().Helicopters.DeleteCurrent();
    hra().UpdateScore();
    EXPECT_EQ(hra().LivesShown, 2);
    EXPECT_EQ(TopRow(), Expected("2", "12"));
}

TEST_F(Score, ReportRatesRoundHalfAwayFromZero) {
    // Rates are whole percentages of hits: 1 of 8 is 12.5 and gives 13, 2 of 3 is 66.7 and gives
    // 67, and 1 of -8 gives -13.
    const struct {
        std::int16_t hits, enemies, shots, enemyRate, shotRate;
    } cases[] = {
        {0, 5, 9, 0, 0},       {1, 3, 8, 33, 13},    {2, 3, 2, 67, 100},
        {5, 5, 5, 100, 100},   {3, 0, 3, 0, 100},    // a wrapped zero divisor shows 0
        {1, -3, -8, -33, -13}, // wrapped counters: rounded away from zero on the negative side too
    };
    for (const auto& c : cases) {
        hra().HitCount = c.hits;
        hra().EnemyCount = c.enemies;
        hra().ShotCount = c.shots;
        // Cleared so that a rate left by the case before cannot pass for this one's result.
        hra().EnemyRate = 0;
        hra().ShotRate = 0;
        platform::PushKey(' ');
        hra().ShowReport();
        EXPECT_EQ(hra().EnemyRate, c.enemyRate) << c.hits << "/" << c.enemies;
        EXPECT_EQ(hra().ShotRate, c.shotRate) << c.hits << "/" << c.shots;
        EXPECT_TRUE(platform::KeyPressed()) << "the key that ends the wait stays unread";
        // Takes the key out, or it would still be waiting in the next case.
        platform::ReadKey();
    }
}

TEST_F(Score, ReportBoxOnBothAdapters) {
    const struct {
        platform::Adapter adapter;
        int x0, y0, x1, y1;
        // The corners lie at a quarter and three quarters of the largest coordinates, rounded
        // down: 639 gives 159 and 479, 479 gives 119 and 359, 349 gives 87 and 261.
        bool lastLinesShown;
    } cases[] = {{platform::Adapter::Vga, 159, 119, 479, 359, true}, {platform::Adapter::Ega, 159, 87, 479, 261, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::AdapterName(c.adapter));
        // SetUp has already started a game, so even the first case has one to tear down.
        hra().TearDownGame();
        StartGame(c.adapter);
        platform::PushKey(' ');
        hra().ShowReport();
        const platform::Framebuffer& s = platform::Screen();
        int yellow = 0;
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                const std::uint8_t p = s.At(x, y);
                if (inside) {
                    EXPECT_TRUE(p == 1 || p == 14) << x << "," << y;
                    yellow += p == 14;
                } else if (p == 1 || p == 14) {
                    ADD_FAILURE() << "report colour outside the box at " << x << "," << y;
                    // Stops at the first stray pixel; otherwise a misplaced box would report
                    // thousands.
                    return;
                }
            }
        // The last line "ti zbylo 3." starts at row 200 of the box: drawn on 480 rows, clipped on 350.
        bool lastLine = false;
        for (int x = c.x0 + 10; x < c.x0 + 100; ++x)
            for (int y = c.y0 + 200; y < c.y0 + 208 && y < s.Height; ++y) lastLine |= s.At(x, y) == 14;
        // The EGA box is 261 - 87 = 174 rows deep, so row 200 falls outside it, though at 287 it
        // is still on the screen: the box does the clipping, not the screen edge.
        EXPECT_EQ(lastLine, c.lastLinesShown);
        EXPECT_GT(yellow, 500);
    }
}

}  // namespace
