// SPDX-License-Identifier: MIT
#include "run/outputs/standing_output.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/hra.hpp"
#include "platform/quit.hpp"
#include "platform/standing.hpp"
#include "run/scores/verdict_cache.hpp"
#include "support/file_text.hpp"
#include "support/game_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

class Standing : public testsupport::GameTest {};

// A stand-in for a recording: "hits N".
run::KeptGame ReadFake(std::string_view text, std::string path) {
    run::KeptGame game;
    game.Path = std::move(path);
    game.Readable = true;
    game.Report = run::ReportFigures{10, std::stoi(std::string(text.substr(5))), 10, 0, 0, 0};
    game.Date = 1;
    return game;
}

TEST_F(Standing, TheReportOfAFinishedGameSaysItsPlaceAndAQuitSaysNothing) {
    StartGame();
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "games");
    run::VerdictCache cache;
    // Two kept games that hit more than the fresh game's none, and one that hit as little but came first.
    for (const int hits : {5, 3, 0}) {
        const std::string text = "hits " + std::to_string(hits);
        testsupport::WriteWholeFile(dir / ("games/" + std::to_string(hits) + ".txt"), text);
        cache.Put(run::ContentHash(text), ReadFake(text, ""),
                  {run::Standing::Verified, {}, run::Replayed{{10, hits, 10, 0, 0, 0}, 1, 1}});
    }
    std::string error;
    ASSERT_TRUE(cache.Save(dir / "verdicts", error)) << error;

    run::StandingOutput output({dir / "games", dir / "verdicts", ReadFake, false});
    run::RunBegins begins;
    begins.Origin.Started = 100;
    output.Begin(begins);
    platform::SayStanding("");
    output.OnReport(hra());
    EXPECT_EQ(platform::Standing(), "place 4 in the hall of fame");

    platform::SayStanding("");
    platform::RequestQuit();
    output.OnReport(hra());
    EXPECT_EQ(platform::Standing(), "");
    platform::ResetQuit();
}

}  // namespace
