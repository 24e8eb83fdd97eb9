// SPDX-License-Identifier: MIT
#include "run/scores/pruning.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/scores/verdict_cache.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::time_t Day = 24 * 60 * 60;
constexpr std::time_t Now = 1798708450;

// A stand-in for a recording: "HITS DATE [cut|daily DAY|taken]".
run::KeptGame ReadFake(std::string_view text, std::string path) {
    run::KeptGame game;
    game.Path = std::move(path);
    std::istringstream in{std::string(text)};
    int hits = 0;
    std::time_t date = 0;
    if (!(in >> hits >> date)) {
        game.Error = game.Path + ": not a recording";
        return game;
    }
    game.Readable = true;
    game.Date = date;
    run::ReportFigures figures;
    figures.Hits = hits;
    game.Report = figures;
    for (std::string word; in >> word;) {
        if (word == "cut") game.Cut = true;
        if (word == "taken") game.TakenOver = run::TakenOverFrom{"x.txt", 1};
        if (word == "daily") in >> game.Daily.emplace();
    }
    return game;
}

struct Verified {
    std::size_t calls = 0;
    run::Verifier Get() {
        return [this](std::span<const run::KeptGame> games, const run::VerifyProgress&) {
            ++calls;
            std::vector<run::Verdict> verdicts;
            for (const run::KeptGame& game : games)
                verdicts.push_back({run::Standing::Verified, {}, run::Replayed{*game.Report, 1000, 18}});
            return verdicts;
        };
    }
};

struct Pruning : testing::Test {
    testsupport::TempDir dir;
    Verified verifier;
    run::JudgeRequest Request() { return {dir / "games", dir / "verdicts", ReadFake, verifier.Get(), {}}; }
    void Keep(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir / "games");
        testsupport::WriteWholeFile(dir / ("games/" + name), text);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "games")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Pruning, TheNewestStayAndSoDoesEveryGameOfATableOrToResume) {
    // Twelve plain games, one a day, the oldest the best: with a table of ten, the ten best are the oldest.
    for (int i = 0; i < 12; ++i)
        Keep("p" + std::to_string(10 + i) + ".txt", std::to_string(100 - i) + " " + std::to_string(Now - (40 - i) * Day));
    // Weak old games: a day's only daily game stands in its table, a taken-over game in its own; an unfinished
    // game of last week can be resumed; one of two months ago cannot, and a plain weak one stands nowhere.
    Keep("daily.txt", "0 " + std::to_string(Now - 90 * Day) + " daily 2026-10-02");
    Keep("taken.txt", "0 " + std::to_string(Now - 90 * Day) + " taken");
    Keep("cut-recent.txt", "0 " + std::to_string(Now - 7 * Day) + " cut");
    Keep("cut-old.txt", "0 " + std::to_string(Now - 60 * Day) + " cut");
    Keep("weak-old.txt", "0 " + std::to_string(Now - 80 * Day));
    Keep("weak-new.txt", "0 " + std::to_string(Now - 1 * Day));
    Keep("notes.md", "mine");

    const run::PruneResult pruned = run::PruneKeptGames(Request(), Now, 3);
    // The three newest are weak-new, cut-recent and p21; p20 is the one plain game past the ten best.
    std::vector<std::string> removed;
    for (const std::string& path : pruned.Removed) removed.push_back(path.substr(path.rfind('/') + 1));
    EXPECT_EQ(removed, (std::vector<std::string>{"weak-old.txt", "cut-old.txt", "p20.txt"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"cut-recent.txt", "daily.txt", "notes.md", "p10.txt", "p11.txt",
                                                 "p12.txt", "p13.txt", "p14.txt", "p15.txt", "p16.txt", "p17.txt",
                                                 "p18.txt", "p19.txt", "p21.txt", "taken.txt", "weak-new.txt"}));
    ASSERT_EQ(pruned.Warnings.size(), 1u);
    EXPECT_NE(pruned.Warnings[0].find("notes.md"), std::string::npos);
}

TEST_F(Pruning, AFolderWithinTheLimitIsNotEvenJudged) {
    for (int i = 0; i < 3; ++i) Keep("g" + std::to_string(i) + ".txt", "1 " + std::to_string(Now - i));
    EXPECT_TRUE(run::PruneKeptGames(Request(), Now, 3).Removed.empty());
    EXPECT_EQ(verifier.calls, 0u);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_TRUE(run::PruneKeptGames({dir / "none", {}, ReadFake, verifier.Get(), {}}, Now).Removed.empty());
}

}  // namespace

namespace {

TEST_F(Pruning, TendingAfterAGameJudgesTheNewGameAtOnceAndPrunes) {
    for (int i = 0; i < 3; ++i) Keep("g" + std::to_string(i) + ".txt", "1 " + std::to_string(Now - i));
    EXPECT_TRUE(run::TendKeptGames(Request(), Now, 3).Removed.empty());
    EXPECT_EQ(verifier.calls, 1u);
    // The next game alone is replayed; the oldest of the four is past the newest three, but it stands in the
    // hall of fame, and stays.
    Keep("g3.txt", "1 " + std::to_string(Now + 1));
    EXPECT_TRUE(run::TendKeptGames(Request(), Now, 3).Removed.empty());
    EXPECT_EQ(verifier.calls, 2u);
    std::string warning;
    EXPECT_EQ(run::VerdictCache::Load(dir / "verdicts", warning).Size(), 4u);
}

}  // namespace
