// SPDX-License-Identifier: MIT
// The real program, run as a player's or a tool's shell would run it.

#include <gtest/gtest.h>

#include <ctime>

#include "run/scores/daily.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::RunProgram;

// Each test here starts the program through RunProgram and judges it from outside: by its exit
// code, its two output streams and the traces and recordings it leaves behind. The expected codes
// are 0 for a run that went well, 1 for graphics that cannot start, 2 for a refused command line
// or script and 3 for a trace that --verify finds different. Apart from the daily game, the
// headless runs whose traces are examined have a fixed seed, so whole lines and files can be
// compared exactly. These settings empty the display variables for the tests that run without
// --headless.
const std::vector<std::string> NoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};

// The stop is reported on the standard output, after the line that a successful headless run
// prints too.
TEST(Program, WithoutADisplayTheGraphicsStopEndsItWithCodeOne) {
    const auto r = RunProgram({}, NoDisplay);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "External graphics driver registered.\nBGI Error: Graphics not initialized (use InitGraph)\n");
}

TEST(Program, BadCommandLinesStopBeforeAnythingStarts) {
    // Each case pairs the arguments with the word its message must contain. 18446744073709551616
    // is 2 to the 64th, one more than an unsigned 64-bit seed can hold.
    const struct {
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--seed"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--frames", "x"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--shot", "5"}, "--shot"},
        {{"--scale", "0"}, "--scale"},
        {{"--adapter", "cga"}, "--adapter"},
        {{"extra"}, "extra"},
    };
    for (const auto& c : cases) {
        // Without a display, a bad line accepted by mistake would get as far as the graphics stop
        // and end with code 1 and text on the standard output, so it fails the checks below.
        const auto r = RunProgram(c.args, NoDisplay);
        SCOPED_TRACE(c.names);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find(c.names), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("--help"), std::string::npos) << r.Err;
        // Exactly one newline: the whole complaint is a single line.
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    }
}

TEST(Program, ScriptErrorsNameTheFileAndLine) {
    const std::string path = testsupport::TempPath("bad.txt");
    // The unknown word stands on the third line; the header line counts and lines are numbered
    // from 1, hence the \":3:\" looked for below.
    testsupport::WriteFile(path, "seed 4\n0 move 1 2\n10 jump\n");
    const auto r = RunProgram({"--headless", "--script", path});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(path + ":3:"), std::string::npos) << r.Err;
    // A recording replays only as it was made.
    testsupport::WriteFile(path, "seed 4\nadapter ega\n");
    // The header says seed 4 and adapter ega, so an option with another value is refused. The
    // third run repeats the header's own values and passes: the conflict is refused, not the
    // option's presence.
    EXPECT_EQ(RunProgram({"--headless", "--script", path, "--seed", "5"}).ExitCode, 2);
    EXPECT_EQ(RunProgram({"--headless", "--script", path, "--adapter", "vga"}).ExitCode, 2);
    EXPECT_EQ(RunProgram({"--headless", "--script", path, "--adapter", "ega", "--seed", "4"}).ExitCode, 0);
    std::remove(path.c_str());
}

TEST(Program, HeadlessRunWritesItsTraceAndEndsCleanly) {
    const std::string trace = testsupport::TempPath("trace.jsonl");
    const auto r = RunProgram({"--headless", "--seed", "7", "--frames", "3", "--trace", trace});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "External graphics driver registered.\n");
    const std::string text = testsupport::ReadWholeFile(trace);
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One start line, three frames, the report and the exit. This must be an ASSERT, since the
    // checks below index up to lines[5].
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "{\"event\":\"start\",\"adapter\":\"vga\",\"GetMaxX\":639,\"GetMaxY\":479,\"seed\":7,\"FieldTop\":50,"
              "\"FieldBottom\":429,\"SeaTop\":350,\"ShipSpan\":73,\"BirdTop\":56,\"BirdSpan\":294,\"HeliMinY\":59,"
              "\"HeliMaxY\":344,\"FrameDelay\":55}");
    // rfind with position 0 matches only at the start of the line, so this is a test of its
    // prefix. The time of frame 1 is five delays of 55, 275, and frame 3 stands at three times
    // that, 825. The mouse starts in the middle of the screen: 639 / 2 is 319 and 479 / 2 is 239.
    EXPECT_EQ(lines[1].rfind("{\"event\":\"frame\",\"frame\":1,\"time\":275,\"MouseX\":319,\"MouseY\":239,", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[3].find("\"frame\":3,\"time\":825,"), std::string::npos);
    EXPECT_EQ(lines[4].rfind("{\"event\":\"report\",", 0), 0u);
    EXPECT_NE(lines[4].find("\"Lives\":3,"), std::string::npos);
    EXPECT_EQ(lines[5], "{\"event\":\"exit\",\"code\":0}");
    std::remove(trace.c_str());
}

TEST(Program, SameSeedAndScriptGiveTheSameTrace) {
    const std::string script = testsupport::TempPath("same.txt");
    testsupport::WriteFile(script, "0 move 100 100\n300 down left\n320 up left\n600 move 500 200\n900 down right\n"
                                   "1000 key z\n1400 up right\n");
    const std::string a = testsupport::TempPath("a.jsonl");
    const std::string b = testsupport::TempPath("b.jsonl");
    ASSERT_EQ(RunProgram({"--headless", "--seed", "99", "--script", script, "--frames", "40", "--trace", a}).ExitCode, 0);
    ASSERT_EQ(RunProgram({"--headless", "--seed", "99", "--script", script, "--frames", "40", "--trace", b}).ExitCode, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(a), testsupport::ReadWholeFile(b));
    // Two empty or nearly empty traces would be equal as well, so the size shows that there was
    // something to compare.
    EXPECT_GT(testsupport::ReadWholeFile(a).size(), 1000u);
    // --verify accepts its own trace and names the first field that differs in a changed one.
    EXPECT_EQ(RunProgram({"--headless", "--seed", "99", "--script", script, "--frames", "40", "--verify", a}).ExitCode, 0);
    std::string changed = testsupport::ReadWholeFile(a);
    const auto at = changed.find("\"frame\":5,");
    ASSERT_NE(at, std::string::npos);
    // The search starts at frame 5's own entry; from the start of the file it would find the start
    // line's FrameDelay instead.
    const auto delay = changed.find("\"FrameDelay\":", at);
    // The z read in frame 5 has slowed the game from 55 to 57.
    ASSERT_EQ(changed.substr(delay, 15), "\"FrameDelay\":57");
    // The 15 characters are the 13 of the quoted name with its colon and the two digits, so the
    // replacement changes just the number and the line stays well formed.
    changed.replace(delay, 15, "\"FrameDelay\":99");
    testsupport::WriteFile(b, changed);
    const auto r = RunProgram({"--headless", "--seed", "99", "--script", script, "--frames", "40", "--verify", b});
    // The value expected comes from the file and the value got from the new run, so the changed 99
    // is named first.
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_EQ(r.Err, "verify: frame 5: FrameDelay: expected 99, got 57\n");
    for (const auto& p : {script, a, b}) std::remove(p.c_str());
}

// The seed is one 64-bit range: --seed and a script's header take the same values, give the same game, and
// the trace and --info write them back as given.
TEST(Program, EverySeedGivenEitherWayGivesTheSameGame) {
    const std::string events = "0 move 100 100\n300 down left\n320 up left\n600 move 500 200\n900 down right\n";
    const std::string bare = testsupport::TempPath("seedless.txt");
    const std::string headed = testsupport::TempPath("seeded.txt");
    const std::string a = testsupport::TempPath("by-option.jsonl");
    const std::string b = testsupport::TempPath("by-header.jsonl");
    // This script has no seed line, so --seed alone decides its game; the headed one differs from
    // it by that line only.
    testsupport::WriteFile(bare, events);
    std::vector<std::string> games;
    // The values sit where a narrower type would lose something: around 2 to the 32nd, at 2 to the
    // 53rd plus 1, which a double cannot hold, and at the largest 64-bit number.
    for (const char* seed : {"0", "1", "4294967295", "4294967296", "4294967297", "1798678401518", "9007199254740993",
                             "18446744073709551615"}) {
        SCOPED_TRACE(seed);
        testsupport::WriteFile(headed, std::string("seed ") + seed + "\n" + events);
        ASSERT_EQ(RunProgram({"--headless", "--seed", seed, "--script", bare, "--frames", "300", "--trace", a}).ExitCode,
                  0);
        ASSERT_EQ(RunProgram({"--headless", "--script", headed, "--frames", "300", "--trace", b}).ExitCode, 0);
        const std::string trace = testsupport::ReadWholeFile(a);
        EXPECT_EQ(trace, testsupport::ReadWholeFile(b));
        // The comma after the number makes the match whole: without it, seed 1 would also be found
        // in a trace that begins its seed with 1.
        EXPECT_NE(trace.find(std::string("\"seed\":") + seed + ","), std::string::npos);
        const auto info = RunProgram({"--info", headed});
        EXPECT_EQ(info.ExitCode, 0);
        EXPECT_NE(info.Out.find(std::string("\nseed: ") + seed + "\n"), std::string::npos) << info.Out;
        // The first line is left out because it holds the seed itself, and would make any two
        // games look different.
        games.push_back(trace.substr(trace.find('\n')));
    }
    // Seeds apart only above their low 32 bits (1 and 4294967297) are different games: every bit counts.
    EXPECT_NE(games[1], games[4]);
    // One past the range is refused both ways, as a negative seed is.
    for (const char* seed : {"18446744073709551616", "-1"}) {
        SCOPED_TRACE(seed);
        testsupport::WriteFile(headed, std::string("seed ") + seed + "\n" + events);
        const auto byOption = RunProgram({"--headless", "--seed", seed, "--script", bare, "--frames", "3"});
        EXPECT_EQ(byOption.ExitCode, 2);
        EXPECT_EQ(byOption.Err, std::string("vrtulnik: --seed: '") + seed +
                                    "' is not a whole number from 0 to 18446744073709551615 (see --help)\n");
        EXPECT_EQ(RunProgram({"--headless", "--script", headed, "--frames", "3"}).ExitCode, 2);
    }
    for (const auto& p : {bare, headed, a, b}) std::remove(p.c_str());
}

TEST(Program, TheDailyGameIsTheSeedOfTodaysDateAndItsRecordingSaysTheDay) {
    testsupport::TempDir dir;
    // The day as the test sees it before and after the run: the run's is one of the two.
    const run::Day before = run::DayOf(std::time(nullptr));
    const auto r = RunProgram({"--headless", "--daily", "--record", dir / "daily.rec", "--frames", "3"});
    const run::Day after = run::DayOf(std::time(nullptr));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string recording = testsupport::ReadWholeFile(dir / "daily.rec");
    const std::size_t daily = recording.find("\n# daily: ");
    ASSERT_NE(daily, std::string::npos) << recording;
    // The marker with its leading newline is 10 characters long and so is the day, which puts the
    // end of the line at daily + 20.
    const std::string dayText = recording.substr(daily + 10, 10);
    EXPECT_TRUE(dayText == run::FormatDay(before) || dayText == run::FormatDay(after)) << dayText;
    EXPECT_EQ(recording.substr(daily + 20, 1), "\n");
    // Right after the date the game started on, in the origin's lines.
    EXPECT_EQ(recording.rfind("\n# date: " + dayText.substr(0, 4), daily), daily - 29) << recording;
    const std::optional<run::Day> day = run::ParseDay(dayText);
    ASSERT_TRUE(day);
    // The seed is worked out from the day the recording names, not from the test's clock, so
    // midnight cannot upset it. The newlines on both sides make it match a whole line.
    EXPECT_NE(recording.find("\nseed " + std::to_string(run::DailySeed(*day)) + "\n"), std::string::npos) << recording;
    // A seed of its own or a script would make it another game.
    testsupport::WriteFile(dir / "s", "0 move 1 2\n");
    // The two cases also put --daily before and after the option it clashes with.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--headless", "--daily", "--seed", "4"},
                                                 std::vector<std::string>{"--headless", "--script", dir / "s", "--daily"}}) {
        const auto refused = RunProgram(args);
        EXPECT_EQ(refused.ExitCode, 2);
        EXPECT_EQ(refused.Out, "");
        EXPECT_NE(refused.Err.find("--daily does not go with"), std::string::npos) << refused.Err;
        EXPECT_EQ(std::count(refused.Err.begin(), refused.Err.end(), '\n'), 1);
    }
    // Without --daily a recording names no day.
    ASSERT_EQ(RunProgram({"--headless", "--seed", "4", "--record", dir / "plain.rec", "--frames", "3"}).ExitCode, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "plain.rec").find("# daily:"), std::string::npos);
}

}  // namespace
