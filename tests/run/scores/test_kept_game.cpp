// SPDX-License-Identifier: MIT
// A kept game read from its recording's text alone: the figures it claims, how it ended, what it was played as.

#include "run/scores/kept_game.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A whole recording as the recorder writes it, with extra comment lines after the origin's and the given
// events and end.
std::string Recording(const std::string& extra, const std::string& events, const std::string& end) {
    return "# vrtulnik recording\nseed 55\nadapter ega\n# vrtulnik-version: 1.1.0\n# host: headless\n"
           "# os: Linux 6.1.0\n# date: 2026-12-31T09:08:01Z\n" +
           extra + "# command: vrtulnik --headless\n" + events + end;
}

// The last line is what marks a recording as whole. Tests that want a cut one pass another end.
const std::string Ending =
    "# report: enemies=12 hits=6 shots=33 enemy-rate=50 shot-rate=18 lives=0\n# exit: 0\n# end of recording\n";

TEST(KeptGame, AWholeRecordingSaysWhatItClaimsAndHowItEnded) {
    // The path is only a label here: the text is handed over directly and no file of that name
    // exists.
    const run::KeptGame game =
        run::ReadKeptGame(Recording("", "0 move 1 2\n10 down left\n330980 key esc\n", Ending), "games/a");
    ASSERT_TRUE(game.Readable) << game.Error;
    EXPECT_EQ(game.Path, "games/a");
    EXPECT_EQ(game.Seed, 55u);
    EXPECT_EQ(game.GameAdapter, platform::Adapter::Ega);
    // The date is read as UTC: 20818 days from 1970 to 2026-12-31 are 1798675200 seconds, and
    // 09:08:01 adds 32881.
    EXPECT_EQ(game.Date, static_cast<std::time_t>(1798708081));
    ASSERT_TRUE(game.Report);
    EXPECT_EQ(game.Report->Enemies, 12);
    EXPECT_EQ(game.Report->Hits, 6);
    EXPECT_EQ(game.Report->Shots, 33);
    EXPECT_EQ(game.Report->EnemyRate, 50);
    EXPECT_EQ(game.Report->ShotRate, 18);
    EXPECT_EQ(game.Report->Lives, 0);
    EXPECT_EQ(game.Exit, 0);
    EXPECT_EQ(game.LastEventTime, 330980u);
    EXPECT_FALSE(game.Cut);
    // The last event is the escape key, which is input like any other. Only a quit event counts as
    // ending by a quit.
    EXPECT_FALSE(game.EndedByQuit);
    EXPECT_FALSE(game.Unfinished());
    EXPECT_FALSE(game.Daily);
    EXPECT_FALSE(game.ResumedAt);
    EXPECT_FALSE(game.TakenOver);
}

TEST(KeptGame, AQuitOrACutLeavesTheGameUnfinished) {
    // Cut and quit are told apart, and either one makes the game unfinished. A cut between lines
    // shows only in the missing end line. A cut within a line leaves "5000 down le" without a
    // newline, which is forgiven as the torn tail, whereas a bad event in a whole line makes the
    // file unreadable.
    const struct {
        const char* name;
        std::string text;
        bool cut;
        bool quit;
    } cases[] = {
        {"ended by a quit", Recording("", "0 move 1 2\n5000 quit\n", Ending), false, true},
        {"cut after a whole frame", Recording("", "0 move 1 2\n5000 down left\n", ""), true, false},
        {"cut inside a line", Recording("", "0 move 1 2\n5000 down le", ""), true, false},
        {"a quit, then cut", Recording("", "0 move 1 2\n5000 quit\n", "# report: enemies=1"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run::KeptGame game = run::ReadKeptGame(c.text, "g");
        ASSERT_TRUE(game.Readable) << game.Error;
        EXPECT_EQ(game.Cut, c.cut);
        EXPECT_EQ(game.EndedByQuit, c.quit);
        EXPECT_TRUE(game.Unfinished());
    }
}

TEST(KeptGame, TheDailyResumedAndTakenOverLinesAreRead) {
    const run::KeptGame game = run::ReadKeptGame(
        Recording("# daily: 2026-12-31\n# resumed-at: 812\n# taken-over: games/x at 2026 at 99\n", "0 move 1 2\n",
                  Ending),
        "g");
    ASSERT_TRUE(game.Readable) << game.Error;
    // The day is kept as the text of the line, while the two frame numbers are read as numbers.
    EXPECT_EQ(game.Daily, "2026-12-31");
    EXPECT_EQ(game.ResumedAt, 812u);
    ASSERT_TRUE(game.TakenOver);
    // The frame follows the last " at ": a file's name may hold one.
    EXPECT_EQ(game.TakenOver->File, "games/x at 2026");
    EXPECT_EQ(game.TakenOver->Frame, 99u);
}

TEST(KeptGame, ABadValueIsNoValueAndTheFirstLineOfAKeyCounts) {
    // A report counts only with all six figures, each a number, in the fixed order and with
    // nothing after them. A bad one costs the game its report but not its readability.
    const struct {
        const char* name;
        std::string extra;
        std::string end;
        bool report;
        bool date;
    } cases[] = {
        {"a figure missing", "", "# report: enemies=12 hits=6 shots=33 enemy-rate=50 shot-rate=18\n", false, true},
        {"a figure not a number", "", "# report: enemies=12 hits=six shots=33 enemy-rate=50 shot-rate=18 lives=0\n",
         false, true},
        {"figures out of order", "", "# report: hits=6 enemies=12 shots=33 enemy-rate=50 shot-rate=18 lives=0\n",
         false, true},
        {"a word after them", "", "# report: enemies=12 hits=6 shots=33 enemy-rate=50 shot-rate=18 lives=0 x=1\n",
         false, true},
        {"a second report after a good one", "", Ending + "# report: enemies=1\n", true, true},
        {"a bad date", "# date: 2026-02-30T00:00:00Z\n", Ending, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run::KeptGame game = run::ReadKeptGame(Recording(c.extra, "0 move 1 2\n", c.end), "g");
        ASSERT_TRUE(game.Readable) << game.Error;
        EXPECT_EQ(game.Report.has_value(), c.report);
        // The short second report must neither replace the good one before it nor wipe it out, so
        // the hits are still 6.
        if (c.report) {
            EXPECT_EQ(game.Report->Hits, 6);
        }
    }
    // The date written first counts; one that is no date is none.
    EXPECT_EQ(run::ReadKeptGame(Recording("# date: 2026-02-30T00:00:00Z\n", "", Ending), "g").Date,
              static_cast<std::time_t>(1798708081));
    std::string noDate = Recording("", "", Ending);
    // The timestamp is 20 characters long, and so is its replacement. Hour 24 is past the last
    // valid hour, 23, so the whole date is refused instead of rolling over to the next day.
    noDate.replace(noDate.find("2026-12-31T09:08:01Z"), 20, "2026-12-31T24:00:00Z");
    // Zero stands for a game without a usable date.
    EXPECT_EQ(run::ReadKeptGame(noDate, "g").Date, 0);
}

TEST(KeptGame, AFileThatIsNoRecordingIsUnreadableWithOneLine) {
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"a script", "seed 4\n0 move 1 2\n", "its first line is not '# vrtulnik recording'"},
        {"a picture", "\x89PNG\r\n\x1a\n", "g:1:"},
        {"a recording without its seed", "# vrtulnik recording\nadapter vga\n0 move 1 2\n# end of recording\n",
         "names no seed"},
        {"a bad event", Recording("", "0 move 1 2\n10 jump\n", Ending), "g:10:"},
        {"empty", "", "its first line is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run::KeptGame game = run::ReadKeptGame(c.text, "g");
        EXPECT_FALSE(game.Readable);
        // The path is set even when reading fails, so a caller can still say which file was meant.
        EXPECT_EQ(game.Path, "g");
        EXPECT_NE(game.Error.find(c.says), std::string::npos) << game.Error;
        // The message must stay on one line even for the picture, whose own bytes include line
        // breaks.
        EXPECT_EQ(game.Error.find('\n'), std::string::npos) << game.Error;
    }
}

TEST(KeptGame, TheEventsComeWithTheGameWhenAskedFor) {
    platform::EventList events;
    // The third argument is optional. The other tests leave it out and get the figures alone.
    const run::KeptGame game = run::ReadKeptGame(Recording("", "0 move 1 2\n10 down left\n", Ending), "g", &events);
    ASSERT_TRUE(game.Readable);
    // The count is asserted first because the next line indexes the list.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], (platform::InputEvent{10, platform::EventKind::Down, 0, 0}));
}

}  // namespace
