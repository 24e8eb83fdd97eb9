// SPDX-License-Identifier: MIT
#include "run/outputs/standing_output.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/hra.hpp"
#include "platform/quit.hpp"
#include "platform/standing.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/verdict_cache.hpp"
#include "support/file_text.hpp"
#include "support/game_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

// Adds nothing to GameTest but a name for the suite. That name also stands in run and platform, so
// the tests write those two out in full.
class Standing : public testsupport::GameTest {};

// A kept recording of a game that ended by Esc with hits hits, as far as its reader looks.
std::string Kept(int hits) {
    return "# vrtulnik recording\nseed 1\nadapter vga\n# date: 1970-01-01T00:00:01Z\n0 key esc\n"
           "# report: enemies=10 hits=" + std::to_string(hits) + " shots=10 enemy-rate=0 shot-rate=0 lives=0\n"
           "# exit: 0\n# end of recording\n";
}

TEST_F(Standing, TheReportOfAFinishedGameSaysItsPlaceAndAQuitSaysNothing) {
    StartGame();
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "games");
    run::VerdictCache cache;
    // Two kept games that hit more than the fresh game's none, and one that hit as little but came first.
    for (const int hits : {5, 3, 0}) {
        // The same text is written to the file and hashed for the cache, so the stored verdict
        // belongs to exactly these bytes. A change to only one of them would part the two.
        const std::string text = Kept(hits);
        const std::string path = dir / ("games/" + std::to_string(hits) + ".txt");
        testsupport::WriteWholeFile(path, text);
        cache.Put(run::ContentHash(text), run::ReadKeptGame(text, path),
                  {run::Standing::Verified, {}, run::Replayed{{10, hits, 10, 0, 0, 0}, 1, 1}});
    }
    std::string error;
    // The output below is given only paths, so the verdicts have to be on disk before it is built.
    ASSERT_TRUE(cache.Save(dir / "verdicts", error)) << error;

    run::StandingOutput output({dir / "games", dir / "verdicts", false});
    run::RunBegins begins;
    // The kept games are dated one second after the epoch and this one starts at 100, so the kept
    // game without hits is the earlier of the two equals.
    begins.Origin.Started = 100;
    output.Begin(begins);
    // The standing is shared by the process; it is emptied so that the text read below can come
    // only from this report.
    platform::SayStanding("");
    output.OnReport(hra());
    // The games with 5 and 3 hits are ahead, and so is the earlier one with 0, which leaves the
    // fresh game fourth.
    EXPECT_EQ(platform::Standing(), "place 4 in the hall of fame");

    platform::SayStanding("");
    platform::RequestQuit();
    // The same output and the same game as before, with only the quit added, so the empty standing
    // is due to the quit.
    output.OnReport(hra());
    EXPECT_EQ(platform::Standing(), "");
    platform::ResetQuit();
}

TEST_F(Standing, APlaybackStandsOnlyOnceItGoesLiveAndATakeOverAmongTheTakenOverGames) {
    StartGame();
    testsupport::TempDir dir;
    // The folder stays empty and the verdicts file is not written, so this test also covers a
    // first game with nothing kept: it gets place 1.
    std::filesystem::create_directories(dir / "games");
    // The third value is true here and false in the test above. With it, a report says nothing
    // until OnGoneLive has been called.
    run::StandingOutput output({dir / "games", dir / "verdicts", true});
    output.Begin({});
    platform::SayStanding("");
    output.OnReport(hra());
    EXPECT_EQ(platform::Standing(), "");
    output.OnGoneLive({platform::LiveReason::TakenOver, 10, 2750, {}});
    output.OnReport(hra());
    EXPECT_EQ(platform::Standing(), "place 1 among the taken-over games");
    // A new output is needed, because the first one has already gone live as a taken-over game. A
    // resumed game is placed in the hall of fame like one played from its start.
    run::StandingOutput resumed({dir / "games", dir / "verdicts", true});
    resumed.Begin({});
    resumed.OnGoneLive({platform::LiveReason::Resumed, 10, 2750, {}});
    resumed.OnReport(hra());
    EXPECT_EQ(platform::Standing(), "place 1 in the hall of fame");
    platform::SayStanding("");
}

}  // namespace
