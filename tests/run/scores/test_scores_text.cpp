// SPDX-License-Identifier: MIT
#include "run/scores/scores_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/in_language.hpp"

namespace {

using run::JudgedGame;

// 2026-12-31 09:14:10 UTC.
constexpr std::time_t NewYearsEve = 1798708450;

// The figures are passed as hits, enemies, shots, while ReportFigures takes enemies first. Both
// rates are whole percentages rounded down, and 0 where the divisor is 0: 12 hits of 130 shots
// give 1200 / 130 = 9.
JudgedGame Game(std::string path, int hits, int enemies, int shots, std::uint64_t time, std::time_t date) {
    JudgedGame g;
    g.Game.Path = "/state/vrtulnik/games/" + std::move(path);
    g.Game.Readable = true;
    g.Game.Date = date;
    const run::ReportFigures figures{enemies, hits, shots, enemies == 0 ? 0 : hits * 100 / enemies,
                                     shots == 0 ? 0 : hits * 100 / shots, 2};
    g.Game.Report = figures;
    g.Judged.Is = run::Standing::Verified;
    g.Judged.Replay = run::Replayed{figures, time, time / 55};
    return g;
}

// The day's table test changes games 0 and 4 by index, so a.txt and quit.txt must keep their
// places in this list.
std::vector<JudgedGame> SomeGames() {
    std::vector<JudgedGame> games;
    games.push_back(Game("a.txt", 12, 40, 130, 185999, NewYearsEve));
    // An hour of play is shown as 60:00, one character wider than the other times, which makes the
    // time column of its table wider too. The start lies 86400 seconds, one day, before a.txt.
    games.push_back(Game("b.txt", 130, 400, 1300, 3600000, NewYearsEve - 86400));
    games.push_back(Game("taken.txt", 20, 50, 60, 61000, NewYearsEve + 60));
    games.back().Game.TakenOver = run::TakenOverFrom{"a.txt", 400};
    games.push_back(Game("forged.txt", 999, 999, 999, 1000, NewYearsEve));
    // The whole verdict is replaced, so the replay set by Game goes as well. The reason given here
    // is printed word for word after "not verified:".
    games.back().Judged = {run::Standing::NotVerified, "the report says 999 hits, the replay 9", std::nullopt};
    games.push_back(Game("quit.txt", 1, 10, 10, 5000, NewYearsEve));
    games.back().Game.EndedByQuit = true;
    // An unfinished game shows the time of its last event: 125000 ms is 2:05. The 5000 ms of its
    // replay would have shown as 0:05.
    games.back().Game.LastEventTime = 125000;
    return games;
}

TEST(ScoresText, TheHallOfFameTheTakenOverGamesAndTheGamesApart) {
    // The three ranked games are split over two tables, each with its own numbering and column
    // widths. The games that stand in neither are listed below with the reason.
    EXPECT_EQ(run::ScoresText(SomeGames(), {}),
              "Hall of fame (VGA)\n"
              " #  hits  enemies  shots  enemy %  shot %  lives   time  date (UTC)\n"
              "1.   130      400   1300     32 %    10 %      2  60:00  2026-12-30 09:14\n"
              "2.    12       40    130     30 %     9 %      2   3:05  2026-12-31 09:14\n"
              "\n"
              "Taken-over games (VGA)\n"
              " #  hits  enemies  shots  enemy %  shot %  lives  time  date (UTC)\n"
              "1.    20       50     60     40 %    33 %      2  1:01  2026-12-31 09:15\n"
              "\n"
              "Not ranked:\n"
              "  forged.txt  not verified: the report says 999 hits, the replay 9\n"
              "  quit.txt  unfinished, 2:05 played\n");
}

TEST(ScoresText, InCzech) {
    testsupport::InLanguage czech(texts::Language::Czech);
    const std::string text = run::ScoresText(SomeGames(), {});
    EXPECT_EQ(text.substr(0, text.find('\n')), "Sin slavy (VGA)");
    EXPECT_NE(text.find("\nPrevzate hry (VGA)\n"), std::string::npos) << text;
    // The check stops at the colon because the reason after it is the fixed English text from
    // SomeGames.
    EXPECT_NE(text.find("  forged.txt  neovereno: "), std::string::npos) << text;
    EXPECT_NE(text.find("  quit.txt  nedohrano, hrano 2:05"), std::string::npos) << text;
    EXPECT_EQ(run::TableTitle({run::TableKind::Day, platform::Adapter::Ega, "2026-12-31"}), "Denni hra 2026-12-31 (EGA)");
}

// Titles and column heads are printed even without games, but the "Not ranked:" part is left out.
// With no rows to number, the first column shrinks to the width of "#".
TEST(ScoresText, NoGamesIsAnEmptyTable) {
    EXPECT_EQ(run::ScoresText({}, {run::TableKind::HallOfFame, platform::Adapter::Ega, {}}),
              "Hall of fame (EGA)\n"
              "#  hits  enemies  shots  enemy %  shot %  lives  time  date (UTC)\n"
              "\n"
              "Taken-over games (EGA)\n"
              "#  hits  enemies  shots  enemy %  shot %  lives  time  date (UTC)\n");
}

// The taken-over table is left out here, and so is forged.txt, which has no day. The unfinished
// game is listed because it belongs to the day asked for.
TEST(ScoresText, ADaysTableSpeaksOfThatDaysGamesAlone) {
    std::vector<JudgedGame> games = SomeGames();
    games[0].Game.Daily = "2026-12-31";
    games[4].Game.Daily = "2026-12-31";
    const std::string text = run::ScoresText(games, {run::TableKind::Day, platform::Adapter::Vga, "2026-12-31"});
    EXPECT_EQ(text,
              "Daily game 2026-12-31 (VGA)\n"
              " #  hits  enemies  shots  enemy %  shot %  lives  time  date (UTC)\n"
              "1.    12       40    130     30 %     9 %      2  3:05  2026-12-31 09:14\n"
              "\n"
              "Not ranked:\n"
              "  quit.txt  unfinished, 2:05 played\n");
}

TEST(ScoresText, TimesAndDates) {
    // Seconds are cut, not rounded, so 59999 ms is still 0:59. Minutes do not roll over into
    // hours: 6000000 ms is 100:00.
    struct Case {
        std::uint64_t ms;
        const char* shown;
    } times[] = {{0, "0:00"}, {999, "0:00"}, {59999, "0:59"}, {60000, "1:00"}, {3599999, "59:59"}, {6000000, "100:00"}};
    for (const Case& c : times) EXPECT_EQ(run::MinutesSeconds(c.ms), c.shown) << c.ms;
    // A date of 0 is shown as a dash and not as the first minute of 1970.
    EXPECT_EQ(run::DateShown(0), "-");
    EXPECT_EQ(run::DateShown(NewYearsEve), "2026-12-31 09:14");
    EXPECT_EQ(run::DateShown(86399), "1970-01-01 23:59");
}

}  // namespace
