// SPDX-License-Identifier: MIT
#include "run/scores/ranking.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using run::JudgedGame;
using run::TableChoice;
using run::TableKind;

// A finished, verified VGA game with the figures given, kept at path and started at date.
JudgedGame Game(std::string path, int hits, int shots, std::time_t date = 1000) {
    // GameAdapter, Daily, TakenOver, Cut and EndedByQuit keep their defaults, so a game is
    // eligible for the VGA hall of fame until a test changes one of them.
    JudgedGame g;
    g.Game.Path = std::move(path);
    g.Game.Readable = true;
    g.Game.Date = date;
    run::ReportFigures figures;
    figures.Hits = hits;
    figures.Shots = shots;
    figures.Enemies = 100;
    g.Game.Report = figures;
    g.Game.Exit = 0;
    g.Judged.Is = run::Standing::Verified;
    // The replay carries the same figures as the report, so a test gets the same ranking whichever
    // of the two is read.
    g.Judged.Replay = run::Replayed{figures, 60000, 1000};
    return g;
}

// RankTable gives indices into games, not games. Turning them into paths lets a test state the
// expected order as a list of names.
std::vector<std::string> PathsOf(const std::vector<JudgedGame>& games, const TableChoice& table) {
    std::vector<std::string> paths;
    for (const std::size_t i : run::RankTable(games, table)) paths.push_back(games[i].Game.Path);
    return paths;
}

TEST(Ranking, TheOrderIsHitsThenTheExactRateThenTheDateThenThePath) {
    // In each case first must rank before second. Except in the case about the path itself, first
    // is named "b" and second "a", so an order that fell through to the path would give the
    // opposite answer. For 33 of 99 against 33 of 100, cross-multiplying gives 33 * 100 = 3300
    // above 33 * 99 = 3267.
    struct Case {
        const char* why;
        JudgedGame first;
        JudgedGame second;
    } cases[] = {
        {"more hits first, whatever the rate", Game("b", 11, 500), Game("a", 10, 10)},
        {"same hits: the better rate", Game("b", 10, 20), Game("a", 10, 21)},
        // Both show 33 %: only the exact fractions tell them apart.
        {"33 of 99 above 33 of 100", Game("b", 33, 99), Game("a", 33, 100)},
        {"no shots fired is the rate 0, so the date decides", Game("b", 0, 0, 100), Game("a", 0, 5, 200)},
        {"no shots fired ranks below any hit", Game("b", 1, 900), Game("a", 0, 0)},
        {"same figures: the earlier date", Game("b", 7, 9, 100), Game("a", 7, 9, 200)},
        {"same figures and date: the path", Game("a", 7, 9), Game("b", 7, 9)},
        // Large counts: the products pass 2^32 and must not wrap.
        {"large counts compare exactly", Game("b", 2000000000, 2000000001), Game("a", 2000000000, 2000000002)},
    };
    // Besides the expected answer, the swapped pair and a game against itself must both give
    // false. A sort needs this strict order from its comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(run::RanksBefore(c.first, c.second));
        EXPECT_FALSE(run::RanksBefore(c.second, c.first));
        EXPECT_FALSE(run::RanksBefore(c.first, c.first));
    }
}

// Each game that must be kept out has more hits than "plain" with its 5, so one let in by mistake
// would show up ahead of it.
TEST(Ranking, OnlyFinishedVerifiedGamesOfTheTablesAdapterAndKindStand) {
    std::vector<JudgedGame> games;
    games.push_back(Game("plain", 5, 10));
    games.push_back(Game("unverified", 50, 60));
    games.back().Judged.Is = run::Standing::NotVerified;
    games.push_back(Game("unreadable", 50, 60));
    games.back().Game.Readable = false;
    games.push_back(Game("cut", 50, 60));
    games.back().Game.Cut = true;
    games.push_back(Game("quit", 50, 60));
    games.back().Game.EndedByQuit = true;
    games.push_back(Game("ega", 50, 60));
    games.back().Game.GameAdapter = platform::Adapter::Ega;
    games.push_back(Game("taken", 40, 60));
    games.back().Game.TakenOver = run::TakenOverFrom{"old.txt", 77};
    games.push_back(Game("daily", 6, 10));
    games.back().Game.Daily = "2026-12-31";
    games.push_back(Game("daily-taken", 60, 60));
    games.back().Game.Daily = "2026-12-31";
    // This game has both a day and a takeover. The takeover decides: it stands among the
    // taken-over games and not in its day's table.
    games.back().Game.TakenOver = run::TakenOverFrom{"x.txt", 1};
    games.push_back(Game("other-day", 60, 60));
    games.back().Game.Daily = "2026-12-30";

    // The hall of fame takes daily games of whatever day beside the plain ones, here with 60, 6
    // and 5 hits.
    const std::vector<std::string> fame = PathsOf(games, {TableKind::HallOfFame, platform::Adapter::Vga, {}});
    EXPECT_EQ(fame, (std::vector<std::string>{"other-day", "daily", "plain"}));
    EXPECT_EQ(PathsOf(games, {TableKind::HallOfFame, platform::Adapter::Ega, {}}), std::vector<std::string>{"ega"});
    EXPECT_EQ(PathsOf(games, {TableKind::TakenOver, platform::Adapter::Vga, {}}),
              (std::vector<std::string>{"daily-taken", "taken"}));
    // Only one game is left: "daily-taken" is of the same day but taken over, and "other-day" is a
    // day earlier.
    EXPECT_EQ(PathsOf(games, {TableKind::Day, platform::Adapter::Vga, "2026-12-31"}),
              std::vector<std::string>{"daily"});
    EXPECT_TRUE(PathsOf(games, {TableKind::Day, platform::Adapter::Ega, "2026-12-31"}).empty());
}

TEST(Ranking, ATableHoldsTheTenBestInOrder) {
    std::vector<JudgedGame> games;
    // 7 and 25 have no common factor, so (i * 7) % 25 gives each number from 0 to 24 once, out of
    // order: 0, 7, 14, 21, 3 and so on. No two games tie, and the input is not already sorted.
    for (int i = 0; i < 25; ++i) games.push_back(Game("g" + std::to_string(100 + i), (i * 7) % 25, 30));
    const std::vector<std::size_t> table = run::RankTable(games, {});
    ASSERT_EQ(table.size(), run::TableSize);
    // The best game has 24 hits and each place below it one fewer, so entry i must hold 24 - i.
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(RankedFigures(games[table[i]])->Hits, 24 - static_cast<int>(i));
}

TEST(Ranking, EveryTableOfEitherAdapterMarksItsGamesAsStanding) {
    std::vector<JudgedGame> games;
    // Twelve VGA games: the two worst stand nowhere.
    for (int i = 0; i < 12; ++i) games.push_back(Game("v" + std::to_string(10 + i), 100 - i, 200));
    games.push_back(Game("ega-weak", 1, 200));
    games.back().Game.GameAdapter = platform::Adapter::Ega;
    // A weak daily game stands in its day's table though not in the hall of fame.
    games.push_back(Game("daily-weak", 0, 5));
    games.back().Game.Daily = "2026-01-01";
    games.push_back(Game("taken-weak", 0, 5));
    games.back().Game.TakenOver = run::TakenOverFrom{"v10", 3};
    games.push_back(Game("unfinished", 0, 5));
    games.back().Game.Cut = true;
    // The result runs parallel to games: element i answers for games[i].
    const std::vector<bool> standing = run::StandingInAnyTable(games);
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].Game.Path);
        // The weak EGA, daily and taken-over games stand because their own tables have room. The
        // unfinished game stands nowhere, however empty a table is.
        const bool expected = !(i == 10 || i == 11 || games[i].Game.Path == "unfinished");
        EXPECT_EQ(standing[i], expected);
    }
}

}  // namespace
