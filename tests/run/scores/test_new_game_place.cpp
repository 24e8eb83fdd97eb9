// SPDX-License-Identifier: MIT
#include "run/scores/new_game_place.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/scores/verdict_cache.hpp"
#include "support/file_text.hpp"
#include "support/in_language.hpp"
#include "support/temp_dir.hpp"

namespace {

run::ReportFigures Hits(int hits) {
    return {100, hits, 200, hits, hits / 2, 1};
}

std::vector<run::JudgedGame> Kept(int count) {
    std::vector<run::JudgedGame> games;
    // Hits 100, 90, 80, ...: the place of a new game is one more than the kept games with more hits.
    for (int i = 0; i < count; ++i) {
        games.push_back(run::PlayedGame(Hits(100 - 10 * i), platform::Adapter::Vga, 1000, false, 60000));
        games.back().Game.Path = "g" + std::to_string(i);
    }
    return games;
}

TEST(NewGamePlace, ThePlaceAmongTheKeptGames) {
    struct Case {
        int kept;
        int hits;
        std::optional<std::size_t> place;
    } cases[] = {{0, 0, 1}, {3, 101, 1}, {3, 95, 2}, {3, 5, 4}, {10, 15, 10}, {10, 5, std::nullopt},
                 // A tie with a kept game of the same date: the kept one came first.
                 {3, 90, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept << " kept, " << c.hits << " hits");
        const run::JudgedGame played = run::PlayedGame(Hits(c.hits), platform::Adapter::Vga, 1000, false, 1);
        EXPECT_EQ(run::PlaceOf(Kept(c.kept), played, {}), c.place);
    }
    // An EGA game has its own table, and a taken-over one too.
    const run::JudgedGame ega = run::PlayedGame(Hits(1), platform::Adapter::Ega, 1000, false, 1);
    EXPECT_EQ(run::PlaceOf(Kept(10), ega, {run::TableKind::HallOfFame, platform::Adapter::Ega, {}}), 1u);
    EXPECT_EQ(run::PlaceOf(Kept(10), ega, {}), std::nullopt);
    const run::JudgedGame taken = run::PlayedGame(Hits(1), platform::Adapter::Vga, 1000, true, 1);
    EXPECT_EQ(run::PlaceOf(Kept(10), taken, {run::TableKind::TakenOver, platform::Adapter::Vga, {}}), 1u);
}

TEST(NewGamePlace, TheWordsInBothLanguages) {
    EXPECT_EQ(run::PlaceText(3, run::TableKind::HallOfFame), "place 3 in the hall of fame");
    testsupport::InLanguage czech(texts::Language::Czech);
    EXPECT_EQ(run::PlaceText(3, run::TableKind::HallOfFame), "3. misto v sini slavy");
    EXPECT_EQ(run::PlaceText(1, run::TableKind::TakenOver), "1. misto mezi prevzatymi hrami");
}

// A stand-in for a recording: "hits N".
run::KeptGame ReadFake(std::string_view text, std::string path) {
    run::KeptGame game;
    game.Path = std::move(path);
    game.Readable = true;
    game.Report = Hits(std::stoi(std::string(text.substr(5))));
    game.Date = 1000;
    return game;
}

TEST(NewGamePlace, OnlyTheVerdictsKeptCountAndNothingIsReplayed) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "games");
    testsupport::WriteWholeFile(dir / "games/a.txt", "hits 50");
    testsupport::WriteWholeFile(dir / "games/b.txt", "hits 40");
    run::VerdictCache cache;
    cache.Put(run::ContentHash("hits 50"), ReadFake("hits 50", "a.txt"),
              {run::Standing::Verified, {}, run::Replayed{Hits(50), 1, 1}});
    std::string error;
    ASSERT_TRUE(cache.Save(dir / "verdicts", error)) << error;
    // b.txt is not known: it stands nowhere yet, so the new game of 45 hits is second, behind a.txt alone.
    const run::JudgedGame played = run::PlayedGame(Hits(45), platform::Adapter::Vga, 2000, false, 1);
    EXPECT_EQ(run::StandingOfPlayedGame(dir / "games", dir / "verdicts", ReadFake, played),
              "place 2 in the hall of fame");
    std::string warning;
    EXPECT_EQ(run::VerdictCache::Load(dir / "verdicts", warning).Size(), 1u);
    EXPECT_EQ(run::StandingOfPlayedGame(dir / "none", std::nullopt, ReadFake, played), "place 1 in the hall of fame");
}

}  // namespace
