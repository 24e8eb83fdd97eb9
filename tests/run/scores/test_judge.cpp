// SPDX-License-Identifier: MIT
// The judge of kept games, over a real recording and every way of forging one: only the recording as the
// game wrote it is ever verified.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "replay_check.hpp"
#include "run/scores/daily.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/verdict.hpp"
#include "support/file_text.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

// A recording made by the real program, headless, with the given arguments.
std::string Recorded(const std::vector<std::string>& args) {
    testsupport::TempDir dir;
    std::vector<std::string> all = args;
    // The options common to each recording go after the caller's own, so a test names only what
    // sets its game apart, such as a script or --daily.
    all.insert(all.end(), {"--headless", "--record", dir / "game.rec"});
    // Both variables point into the temporary folder, so whatever the program keeps under its home
    // or state folder lands there and not in the account of the person running the tests.
    const testsupport::ProgramResult made = testsupport::RunProgram(all, {"XDG_STATE_HOME=" + dir.Path(), "HOME=" + dir.Path()});
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    // The text is copied out before dir goes out of scope, since the folder lives only as long as
    // that object.
    return testsupport::ReadWholeFile(dir / "game.rec");
}

// The judge's verdict on text, replayed here as the verifier replays it.
run::Verdict Judged(const std::string& text) {
    // ReadKeptGame fills this list while it reads the text, and the replay then takes it over by
    // move, so it must not be used after that.
    platform::EventList events;
    const run::KeptGame game = run::ReadKeptGame(text, "game.rec", &events);
    std::optional<run::Replayed> replay;
    // An unreadable text has no seed or events to replay. The replay stays empty and Judge still
    // has to answer, which it does with Unreadable.
    if (game.Readable) replay = ReplayEvents(game.Seed, game.GameAdapter, std::move(events));
    return run::Judge(game, replay);
}

// text with its first from replaced by to.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    // An edit that finds nothing would hand back the genuine recording and test no forgery, so it
    // counts as a failure. The check below also keeps replace from throwing on npos.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Judge, NoForgedRecordingIsEverVerified) {
    const std::string game = Recorded({"--script", std::string(VRTULNIK_TEST_DIR) + "/golden/bombing_vga.script"});
    // The edits below search for these very figures. If the scripted game ever plays differently,
    // the test stops here and prints the recording instead of failing in each case.
    ASSERT_NE(game.find("# report: enemies=12 hits=6 shots=33 enemy-rate=50 shot-rate=18 lives=0\n"),
              std::string::npos)
        << game;
    // This is the offset just past the newline that ends the date line, where the two daily cases
    // insert a line of their own.
    const std::size_t afterDate = game.find('\n', game.find("# date: ")) + 1;
    // Each why is only a part of the expected reason. The 6 hits of 33 shots are 18.18 percent and
    // the report says 18, so even a rate of 19 counts as forged. The click and seed cases leave
    // the report alone and change what the replay gives, while the daily, cut and report-line
    // cases each have a reason of their own. Only a lost first line makes the text Unreadable.
    const struct {
        const char* name;
        std::string text;
        run::Standing is;
        const char* why;
    } cases[] = {
        {"its hits raised", Edited(game, "hits=6 ", "hits=7 "), run::Standing::NotVerified,
         "its report says hits=7, its replay gives 6"},
        {"its lives raised", Edited(game, "lives=0", "lives=2"), run::Standing::NotVerified, "lives=2"},
        {"its rate rounded up", Edited(game, "shot-rate=18", "shot-rate=19"), run::Standing::NotVerified,
         "shot-rate=19"},
        {"a click made a move", Edited(game, "\n10 down left\n", "\n10 move 92 275\n"), run::Standing::NotVerified,
         "its replay gives"},
        {"its seed edited", Edited(game, "\nseed 55\n", "\nseed 56\n"), run::Standing::NotVerified,
         "its replay gives"},
        {"a daily line whose seed is not the day's",
         game.substr(0, afterDate) + "# daily: 2026-12-31\n" + game.substr(afterDate), run::Standing::NotVerified,
         "its seed 55 is not the seed of the day 2026-12-31"},
        {"a daily line that is no date", game.substr(0, afterDate) + "# daily: 2026-02-30\n" + game.substr(afterDate),
         run::Standing::NotVerified, "its daily date 2026-02-30 is no date"},
        {"cut short", Edited(game, "# end of recording\n", ""), run::Standing::NotVerified,
         "the recording was cut short"},
        {"its report line taken out", Edited(game, "# report: ", "# "), run::Standing::NotVerified,
         "the recording has no report line"},
        {"its first line taken out", Edited(game, "# vrtulnik recording\n", ""), run::Standing::Unreadable,
         "its first line is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run::Verdict verdict = Judged(c.text);
        EXPECT_EQ(verdict.Is, c.is);
        EXPECT_NE(verdict.Why.find(c.why), std::string::npos) << verdict.Why;
    }
    // The same text without an edit must pass, or the refusals above would prove nothing about the
    // edits.
    const run::Verdict untouched = Judged(game);
    EXPECT_EQ(untouched.Is, run::Standing::Verified) << untouched.Why;
    EXPECT_EQ(untouched.Why, "");
    ASSERT_TRUE(untouched.Replay);
    EXPECT_EQ(untouched.Replay->Figures.Hits, 6);
}

TEST(Judge, ADailyGameIsVerifiedOnlyAsTheGameOfItsOwnDay) {
    const std::string game = Recorded({"--daily"});
    const std::size_t at = game.find("# daily: ");
    ASSERT_NE(at, std::string::npos) << game;
    // The date starts 9 characters in, after "# daily: ", and is 10 long. Taking it from the
    // recording rather than from the clock keeps the test right when midnight falls between the
    // two.
    const std::string day = game.substr(at + 9, 10);
    EXPECT_EQ(Judged(game).Is, run::Standing::Verified) << Judged(game).Why;
    // Another day's date on the same game: its seed is not that day's.
    const run::Day today = *run::ParseDay(day);
    // The 1st becomes the 2nd and any other day becomes the 1st, so the date always differs and
    // exists in every month. For example, the 31st turns into the 1st.
    const std::string otherDay = run::FormatDay({today.Year, today.Month, today.DayOfMonth == 1 ? 2 : 1});
    const run::Verdict forged = Judged(Edited(game, "# daily: " + day, "# daily: " + otherDay));
    EXPECT_EQ(forged.Is, run::Standing::NotVerified);
    EXPECT_NE(forged.Why.find("is not the seed of the day " + otherDay), std::string::npos) << forged.Why;
}

TEST(Judge, WithoutAReplayNothingIsVerified) {
    // This recording is complete and its report is well formed, so the absent replay is the sole
    // reason to refuse it.
    const run::KeptGame game = run::ReadKeptGame(
        "# vrtulnik recording\nseed 1\nadapter vga\n0 move 1 2\n"
        "# report: enemies=0 hits=0 shots=0 enemy-rate=0 shot-rate=0 lives=3\n# exit: 0\n# end of recording\n",
        "g");
    const run::Verdict verdict = run::Judge(game, std::nullopt);
    EXPECT_EQ(verdict.Is, run::Standing::NotVerified);
    EXPECT_EQ(verdict.Why, "the recording could not be replayed");
    // The text lacks the recording's first line. Being unreadable is reported ahead of the missing
    // replay.
    const run::Verdict unreadable = run::Judge(run::ReadKeptGame("seed 1\n", "g"), std::nullopt);
    EXPECT_EQ(unreadable.Is, run::Standing::Unreadable);
    EXPECT_NE(unreadable.Why, "");
}

TEST(Judge, AGameEndedByAQuitThatReplaysIntoItsReportIsVerified) {
    const std::string game =
        Recorded({"--script", std::string(VRTULNIK_TEST_DIR) + "/golden/bombing_vga.script", "--frames", "40"});
    // The frame limit has to end the game with a quit as its last event, directly before the
    // report; otherwise the checks below would look at another kind of ending.
    ASSERT_NE(game.find(" quit\n# report: "), std::string::npos) << game;
    platform::EventList events;
    const run::KeptGame kept = run::ReadKeptGame(game, "g", &events);
    EXPECT_TRUE(kept.EndedByQuit);
    EXPECT_TRUE(kept.Unfinished());
    // Verified means that the replay agrees with the report, not that the game was played to its
    // end.
    EXPECT_EQ(Judged(game).Is, run::Standing::Verified) << Judged(game).Why;
}

}  // namespace
