// SPDX-License-Identifier: MIT
#include "run/scores/judged_games.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/scores/verdict_cache.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

// A stand-in for a recording: "hits N" is a game with N hits; anything else is no recording.
run::KeptGame ReadFake(std::string_view text, std::string path) {
    run::KeptGame game;
    // The path is set before the text is looked at, because the error message below is built from
    // it.
    game.Path = std::move(path);
    if (!text.starts_with("hits ")) {
        game.Error = game.Path + ": not a recording";
        return game;
    }
    game.Readable = true;
    run::ReportFigures figures;
    // The number starts after the 5 characters of "hits ", so "hits 12" gives 12.
    figures.Hits = std::stoi(std::string(text.substr(5)));
    game.Report = figures;
    return game;
}

// Verifies every game but those with "forged" in their names, and notes which it was given.
struct FakeVerifier {
    std::vector<std::string> asked;
    run::Verifier Get() {
        // The function holds a pointer to this object, so the FakeVerifier must outlive it. In the
        // fixture both the verifier and the folder last for the whole test.
        return [this](std::span<const run::KeptGame> games, const run::VerifyProgress& progress) {
            std::vector<run::Verdict> verdicts;
            for (const run::KeptGame& game : games) {
                // Only the name after the last slash is noted, which keeps the temporary folder's
                // path out of the expected lists. Without a slash, npos + 1 wraps to 0 and the
                // whole name stays.
                asked.push_back(game.Path.substr(game.Path.rfind('/') + 1));
                if (game.Path.find("forged") != std::string::npos)
                    verdicts.push_back({run::Standing::NotVerified, "the report differs", std::nullopt});
                else
                    verdicts.push_back({run::Standing::Verified, {}, run::Replayed{*game.Report, 1000, 18}});
                progress(verdicts.size(), games.size());
            }
            return verdicts;
        };
    }
};

struct JudgedGames : testing::Test {
    testsupport::TempDir dir;
    FakeVerifier verifier;
    // Every request names the same games folder and verdicts file, so a later judging in a test
    // finds what an earlier one saved on disk.
    run::JudgeRequest Request() {
        return {dir / "games", dir / "verdicts", ReadFake, verifier.Get(), {}};
    }
    // The folder is made only here, so a test that keeps nothing runs without one. Keeping a name
    // again replaces its text.
    void Keep(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir / "games");
        testsupport::WriteWholeFile(dir / ("games/" + name), text);
    }
};

TEST_F(JudgedGames, OnlyGamesTheCacheDoesNotKnowAreVerified) {
    Keep("a.txt", "hits 3");
    Keep("b.txt", "hits 5");
    Keep("forged.txt", "hits 99");
    run::JudgedFolder first = run::JudgeKeptGames(Request());
    EXPECT_TRUE(first.Warnings.empty());
    EXPECT_EQ(verifier.asked, (std::vector<std::string>{"a.txt", "b.txt", "forged.txt"}));
    // The games come in the order of their names, which is why the forged one is at index 2 here
    // and at index 3 once c.txt has joined.
    ASSERT_EQ(first.Games.size(), 3u);
    EXPECT_EQ(first.Games[2].Judged.Is, run::Standing::NotVerified);

    // A second showing asks for the new game alone, and for the one whose text changed.
    verifier.asked.clear();
    Keep("c.txt", "hits 7");
    Keep("a.txt", "hits 4");
    const run::JudgedFolder second = run::JudgeKeptGames(Request());
    // The name a.txt was known, but its text went from "hits 3" to "hits 4", so its old verdict no
    // longer applies. The untouched forged.txt is not asked about again: a refusal is remembered
    // just as a success is.
    EXPECT_EQ(verifier.asked, (std::vector<std::string>{"a.txt", "c.txt"}));
    ASSERT_EQ(second.Games.size(), 4u);
    EXPECT_EQ(second.Games[1].Judged.Is, run::Standing::Verified);
    // The figures of the replay come back from the cache with the verdict, although b.txt was not
    // replayed this time.
    EXPECT_EQ(second.Games[1].Judged.Replay->Figures.Hits, 5);
    EXPECT_EQ(second.Games[3].Judged.Is, run::Standing::NotVerified);
    EXPECT_EQ(second.Games[3].Judged.Why, "the report differs");

    // Nothing new: nobody is asked, and the cache holds the four games there are.
    verifier.asked.clear();
    EXPECT_EQ(run::JudgeKeptGames(Request()).Games.size(), 4u);
    EXPECT_TRUE(verifier.asked.empty());
    std::string warning;
    // Five different texts have been judged by now, but the verdict on the old "hits 3" is gone
    // because no file holds that text any more.
    EXPECT_EQ(run::VerdictCache::Load(dir / "verdicts", warning).Size(), 4u);
}

TEST_F(JudgedGames, ABrokenFileOrCacheIsOneWarningAndSkipped) {
    Keep("a.txt", "hits 3");
    Keep("notes.md", "my notes");
    // This text would read as a game, so it is the name alone that keeps the file out, and without
    // a warning. The subfolder below is passed over just as quietly.
    Keep(".vrtulnik-123-temporary", "hits 1");
    std::filesystem::create_directories(dir / "games/sub");
    testsupport::WriteWholeFile(dir / "verdicts", "\x89PNG garbage");
    const run::JudgedFolder judged = run::JudgeKeptGames(Request());
    ASSERT_EQ(judged.Games.size(), 1u);
    EXPECT_EQ(judged.Games[0].Judged.Is, run::Standing::Verified);
    // The cache is complained about first and the odd file second. Neither stops a.txt from being
    // judged.
    ASSERT_EQ(judged.Warnings.size(), 2u);
    EXPECT_NE(judged.Warnings[0].find("verdicts"), std::string::npos) << judged.Warnings[0];
    EXPECT_NE(judged.Warnings[1].find("games/notes.md: not a recording; skipped"), std::string::npos) << judged.Warnings[1];
    // The broken cache was written again, whole.
    std::string warning;
    EXPECT_EQ(run::VerdictCache::Load(dir / "verdicts", warning).Size(), 1u);
    EXPECT_EQ(warning, "");
}

TEST_F(JudgedGames, NoFolderHoldsNoGames) {
    // A missing folder is the normal state before the first game is kept, so it is neither an
    // error nor a warning.
    const run::JudgedFolder judged = run::JudgeKeptGames(Request());
    EXPECT_TRUE(judged.Games.empty());
    EXPECT_TRUE(judged.Warnings.empty());
    EXPECT_TRUE(verifier.asked.empty());
}

}  // namespace
