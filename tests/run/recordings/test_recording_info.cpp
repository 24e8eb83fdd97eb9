// SPDX-License-Identifier: MIT
// The comment lines a recording says itself with, and --info reading them back from recordings and scripts.

#include "run/recordings/recording_info.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "run/recordings/script.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::ReadWholeFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// --info's lines as key -> value; a line that is not "key: value", or a key given twice, fails the test.
std::map<std::string, std::string> InfoLines(const std::string& text) {
    // The checks in here are EXPECT and not ASSERT, since an ASSERT may stand only in a function
    // that returns nothing. The loop therefore has to cope with bad lines itself.
    std::map<std::string, std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the last line has no line end";
        const std::string line = text.substr(at, end - at);
        // The first ": " divides the line, so a value that has a colon and a space of its own
        // stays whole.
        const std::size_t colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << "not key: value: " << line;
        // The check above does not leave the function. Without this test a missing colon would be
        // used as a position.
        if (colon != std::string::npos) {
            // emplace does not replace a key that is already there and says so in second, which
            // turns a repeated key into a failure.
            EXPECT_TRUE(lines.emplace(line.substr(0, colon), line.substr(colon + 2)).second) << line;
        }
        // Without the break, end + 1 would wrap round to 0 and the loop would start over for ever.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// The comment lines of a recording, '#' and all, in file order.
std::vector<std::string> CommentLines(const std::string& text) {
    std::vector<std::string> comments;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // Only a '#' in the first column counts, so a comment that follows an event on its line is
        // not collected.
        if (line.starts_with("#")) comments.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return comments;
}

// The value of one numeric field of a trace record, as text.
std::string TraceField(const std::string& record, const std::string& field) {
    std::smatch m;
    // The quotes round the field keep it from matching inside a longer name, and the sign is
    // allowed because the figures can be negative.
    const std::regex pattern("\"" + field + "\":(-?[0-9]+)");
    EXPECT_TRUE(std::regex_search(record, m, pattern)) << field << " in " << record;
    // When nothing matches the test has already failed above; the empty text lets it run on and
    // show the other differences.
    return m.size() > 1 ? m[1].str() : "";
}

TEST(RecordingInfo, QuotesACommandLineSoThatAShellTakesItBackAndNoControlByteIsLeft) {
    // Three forms are expected. A plain word stays as it is. Single quotes take spaces and shell
    // characters, and a quote inside closes them, stands escaped, and opens them again. A control
    // or non-ASCII byte needs $'...', where a tab becomes \x09 and quotes and backslashes get a
    // backslash.
    const struct {
        const char* name;
        std::string arg;
        std::string quoted;
    } cases[] = {
        {"a plain word", "--record=game.txt", "--record=game.txt"},
        {"a path", "/tmp/hry/zaznam-1.txt", "/tmp/hry/zaznam-1.txt"},
        {"an empty argument", "", "''"},
        {"a space", "my game.txt", "'my game.txt'"},
        {"a quote", "it's", "'it'\\''s'"},
        {"shell characters", "a$b;`c`*|&<>", "'a$b;`c`*|&<>'"},
        {"a backslash alone", "a\\b", "'a\\b'"},
        {"a line end", "a\nb", "$'a\\x0ab'"},
        {"an escape sequence", "\x1b[2J", "$'\\x1b[2J'"},
        {"a quote and a control byte", "it's\t", "$'it\\'s\\x09'"},
        {"a backslash and a control byte", "\\\r", "$'\\\\\\x0d'"},
        {"non-ASCII bytes", "z\xc3\xa1znam", "$'z\\xc3\\xa1znam'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view args[] = {"--script", c.arg};
        // The name and --script are plain words and stay unquoted, so any difference lies in the
        // argument of the case.
        EXPECT_EQ(run::QuoteCommandLine("vrtulnik", args), "vrtulnik --script " + c.quoted);
    }
}

TEST(RecordingInfo, AVeryLongCommandLineEndsAfterAWholeArgumentWithinOneScriptLine) {
    const std::string huge(3000, 'x');
    const std::string spaced(300, ' ');
    std::vector<std::string_view> args;
    // Quoted and with its separating space, each of these takes 303 characters. Six make 8 + 6 *
    // 303 = 1826 with the name, and a seventh would make 2129, over the limit of 2048 checked
    // below, so the line must end before the huge argument is reached.
    for (int i = 0; i < 8; ++i) args.push_back(spaced);
    args.push_back(huge);
    const std::string line = run::QuoteCommandLine("vrtulnik", args);
    EXPECT_LE(line.size(), 2048u);
    // The closing quote before the dots shows that the cut comes after a whole argument.
    ASSERT_TRUE(line.ends_with("' ...")) << line;
    // Every argument shown is whole: its quotes are closed.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\'') % 2, 0);
    const std::string_view single[] = {huge};
    // Not even the first argument fits, so the name and the dots are all that is left; no piece of
    // the argument is shown.
    EXPECT_EQ(run::QuoteCommandLine("vrtulnik", single), "vrtulnik ...");
}

TEST(RecordingInfo, GameTimeIsMinutesSecondsAndMilliseconds) {
    // 62345 is one minute and 2345 ms, so 1:02.345. Minutes do not turn into hours, 3600000 giving
    // 60:00.000, and the last case shows that the largest signed 64-bit time does not overflow on
    // the way.
    const struct {
        std::uint64_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00.000"},       {999, "0:00.999"},         {1000, "0:01.000"},
        {59999, "0:59.999"},   {60000, "1:00.000"},       {62345, "1:02.345"},
        {3600000, "60:00.000"}, {9223372036854775807ull, "153722867280912:55.807"},
    };
    for (const auto& c : cases) EXPECT_EQ(run::FormatGameTime(c.ms), c.text) << c.ms;
}

TEST(RecordingInfo, TheOriginAndEndCommentsAreKeyValueLinesWithEscapedValues) {
    // The address is empty here, so the command is written and there is no address line. The two
    // take the same place in the order.
    run::RecordingOrigin origin{"headless", "Linux 6.1.0 x86_64", "vrtulnik --seed 5", "", 1798151667,
                                std::nullopt, {}, {}};
    EXPECT_EQ(run::FormatOriginComments(origin, "1.1.0"),
              "# vrtulnik-version: 1.1.0\n"
              "# host: headless\n"
              "# os: Linux 6.1.0 x86_64\n"
              "# date: 2026-12-24T22:34:27Z\n"
              "# command: vrtulnik --seed 5\n");
    // The page names its address instead; what it hands over is outside text and is escaped.
    origin = {"page", "Linux x86_64 (browser)\x1b[2J", "", "http://127.0.0.1:8000/?seed=5\n# exit: 9", 0,
              std::nullopt, {}, {}};
    // The line end in the address becomes \x0a, so its "# exit: 9" stays inside the address line.
    // Written raw, it would be a line of its own that reads like the recording's exit.
    EXPECT_EQ(run::FormatOriginComments(origin, "1.1.0"),
              "# vrtulnik-version: 1.1.0\n"
              "# host: page\n"
              "# os: Linux x86_64 (browser)\\x1b[2J\n"
              "# date: 1970-01-01T00:00:00Z\n"
              "# address: http://127.0.0.1:8000/?seed=5\\x0a# exit: 9\n");
    // The recording's lines stay ASCII, whatever the messages show of the same text.
    origin = {"window", "Linux 6.1.0-\xc5\x99", "vrtulnik", "", 0, std::nullopt, {}, {}};
    // The two bytes of one letter are escaped one by one, as \xc5\x99.
    EXPECT_EQ(run::FormatOriginComments(origin, "1.1.0"),
              "# vrtulnik-version: 1.1.0\n"
              "# host: window\n"
              "# os: Linux 6.1.0-\\xc5\\x99\n"
              "# date: 1970-01-01T00:00:00Z\n"
              "# command: vrtulnik\n");

    // A game that began as a playback says how it went live, after the other origin lines.
    origin = {"window", "Linux", "", "", 0, std::nullopt, 412, {}};
    // Command and address are both empty, and then neither line is written rather than one without
    // a value.
    EXPECT_EQ(run::FormatOriginComments(origin, "1.1.0"),
              "# vrtulnik-version: 1.1.0\n# host: window\n# os: Linux\n# date: 1970-01-01T00:00:00Z\n"
              "# resumed-at: 412\n");
    // The name of the file taken over is outside text as well, so the escape byte in it is written
    // as \x1b.
    origin = {"window", "Linux", "", "", 0, std::nullopt, {}, run::TakenOverNote{"my game\x1b.txt", 17}};
    EXPECT_EQ(run::FormatOriginComments(origin, "1.1.0"),
              "# vrtulnik-version: 1.1.0\n# host: window\n# os: Linux\n# date: 1970-01-01T00:00:00Z\n"
              "# taken-over: my game\\x1b.txt at 17\n");

    // The figures are given by position: enemies, hits, shots, the enemy rate, the shot rate and
    // lives. The report line always comes before the exit line.
    EXPECT_EQ(run::FormatEndComments(run::ReportFigures{7, 3, 12, 43, 25, 1}, 0),
              "# report: enemies=7 hits=3 shots=12 enemy-rate=43 shot-rate=25 lives=1\n# exit: 0\n");
    // A game the graphics stopped drew no report; the figures may be wrapped 16-bit values.
    EXPECT_EQ(run::FormatEndComments(std::nullopt, 1), "# exit: 1\n");
    // -32768 is what a signed 16-bit count becomes one step past 32767. It is written as it is and
    // not clamped.
    EXPECT_EQ(run::FormatEndComments(run::ReportFigures{-32768, 0, -1, 0, 0, 0}, 130),
              "# report: enemies=-32768 hits=0 shots=-1 enemy-rate=0 shot-rate=0 lives=0\n# exit: 130\n");
}

TEST(RecordingInfo, ADailyGameNamesItsDayAfterTheDateAndInfoSaysIt) {
    // The day is given as text in the field after the starting time. The last two fields are
    // empty, so this game neither resumed nor took over another.
    const run::RecordingOrigin origin{"window", "Linux 6.1.0", "vrtulnik --daily", "", 1798708081, "2026-12-31",
                                      std::nullopt, std::nullopt};
    const std::string comments = run::FormatOriginComments(origin, "1.1.0");
    EXPECT_EQ(comments,
              "# vrtulnik-version: 1.1.0\n"
              "# host: window\n"
              "# os: Linux 6.1.0\n"
              "# date: 2026-12-31T09:08:01Z\n"
              "# daily: 2026-12-31\n"
              "# command: vrtulnik --daily\n");
    // Describes a text held in memory, with d.rec as the name to show, so no file and no run of
    // the program is needed.
    const run::InfoResult info = run::DescribeText(
        "# vrtulnik recording\nseed 8412018240933858726\nadapter vga\n" + comments + "0 move 1 2\n# exit: 0\n# end of recording\n",
        "d.rec");
    ASSERT_TRUE(info.Ok) << info.Error;
    // The three lines are searched for as one piece, which checks their order and that nothing
    // stands between them.
    EXPECT_NE(info.Text.find("date: 2026-12-31T09:08:01Z\ndaily: 2026-12-31\ncommand: vrtulnik --daily\n"),
              std::string::npos)
        << info.Text;
}

TEST(RecordingInfo, AHeadlessRecordingSaysWhereAndHowItWasMadeAndInfoReadsItBack) {
    TempDir dir;
    const std::string golden = std::string(VRTULNIK_TEST_DIR) + "/golden/esc_vga.script";
    // A file name a shell must quote, with a line end in it: the recording must stay one comment a line.
    const std::string record = dir / "it's\na game.txt";
    const std::string trace = dir / "trace.jsonl";
    ASSERT_EQ(RunProgram({"--headless", "--script", golden, "--record", record, "--trace", trace}).ExitCode, 0);
    const std::string recording = ReadWholeFile(record);

    const std::vector<std::string> comments = CommentLines(recording);
    // The checks below take the first six lines from the front and the last three from the back.
    // With fewer than nine the two would overlap or reach outside the list, so the test stops
    // here.
    ASSERT_GE(comments.size(), 9u) << recording;
    EXPECT_EQ(comments.front(), "# vrtulnik recording");
    EXPECT_EQ(comments.back(), "# end of recording");
    EXPECT_EQ(comments[1], "# vrtulnik-version: " VRTULNIK_VERSION);
    EXPECT_EQ(comments[2], "# host: headless");
    // The system's text depends on the machine, so only its shape is checked: one word, or two
    // with a space between.
    EXPECT_TRUE(std::regex_match(comments[3], std::regex("# os: \\S+( \\S+)?"))) << comments[3];
    EXPECT_TRUE(std::regex_match(comments[4], std::regex("# date: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")))
        << comments[4];
    // Only the record's name needs quoting, and its line end calls for the $'...' form. The other
    // paths are expected bare, so the temporary folder and the test folder must have no character
    // that a shell would need quoted.
    EXPECT_EQ(comments[5], "# command: vrtulnik --headless --script " + golden + " --record $'" + dir.Path() +
                               "/it\\'s\\x0aa game.txt' --trace " + trace);
    // The report's figures are the game's own: the same as the trace's report record.
    const std::string traced = ReadWholeFile(trace);
    // Cuts off everything ahead of the report record, so that TraceField cannot pick up a field of
    // the same name from a frame.
    const std::string report = traced.substr(traced.find("{\"event\":\"report\""));
    const std::string figures = "# report: enemies=" + TraceField(report, "EnemyCount") +
                                " hits=" + TraceField(report, "HitCount") + " shots=" + TraceField(report, "ShotCount") +
                                " enemy-rate=" + TraceField(report, "EnemyRate") +
                                " shot-rate=" + TraceField(report, "ShotRate") + " lives=" + TraceField(report, "Lives");
    // Counted from the back, because the number of comments ahead of it is not fixed: figures,
    // then exit, then the end line.
    EXPECT_EQ(comments[comments.size() - 3], figures);
    EXPECT_EQ(comments[comments.size() - 2], "# exit: 0");
    // The comments change nothing: the recording replays into the same trace.
    EXPECT_EQ(RunProgram({"--headless", "--script", record, "--verify", trace}).ExitCode, 0);

    const auto info = RunProgram({"--info", record});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_EQ(info.Err, "");
    const auto lines = InfoLines(info.Out);
    // Loads the recording in this process too, which gives the count of events and the last time
    // without relying on the output of --info.
    const run::ScriptResult loaded = run::LoadScript(record);
    ASSERT_TRUE(loaded.Ok) << loaded.Error;
    // Values from comments are cut after their key: 6 characters for "# os: ", 8 for "# date: ",
    // 11 for "# command: " and 10 for "# report: ". The file is shown with its line end as \x0a
    // but without shell quotes, unlike in the command.
    const std::map<std::string, std::string> expected{
        {"file", dir.Path() + "/it's\\x0aa game.txt"},
        {"kind", "recording"},
        {"vrtulnik-version", VRTULNIK_VERSION},
        {"host", "headless"},
        {"os", comments[3].substr(6)},
        {"date", comments[4].substr(8)},
        {"command", comments[5].substr(11)},
        {"seed", "11"},
        {"adapter", "vga"},
        {"events", std::to_string(loaded.Value.Events.size())},
        {"game-time", run::FormatGameTime(loaded.Value.Events.back().Time)},
        {"report", figures.substr(10)},
        {"exit", "0"},
    };
    // The whole map is compared, so an unexpected key fails as well, such as the "end" that a cut
    // recording gets.
    EXPECT_EQ(lines, expected);
    // The golden script's events all reach the game, and the recording holds the ones it received.
    EXPECT_GE(loaded.Value.Events.size(), 70u);
}

TEST(RecordingInfo, ARecordingCutShortIsDescribedUpToItsCutAndSaysItsEndIsMissing) {
    TempDir dir;
    const std::string record = dir / "cut.txt.part";
    // The last line stops at "61300 mo" without a line end, as a write broken off would leave it.
    // It does not count: two events remain, and the game's time is that of the second, 61234 ms or
    // 1:01.234.
    WriteFile(record, run::FormatScriptHeader(9, platform::Adapter::Ega) +
                          "# vrtulnik-version: 1.1.0\n# host: window\n# os: Linux 6.1.0 x86_64\n"
                          "# date: 2026-12-24T22:34:27Z\n# command: vrtulnik --record cut.txt\n"
                          "0 move 1 2\n61234 key a\n61300 mo");
    const auto info = RunProgram({"--info", record});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    const auto lines = InfoLines(info.Out);
    EXPECT_EQ(lines.at("kind"), "recording");
    EXPECT_EQ(lines.at("host"), "window");
    EXPECT_EQ(lines.at("command"), "vrtulnik --record cut.txt");
    EXPECT_EQ(lines.at("events"), "2");
    EXPECT_EQ(lines.at("game-time"), "1:01.234");
    // Asked with count because at would throw for a missing key. A cut recording has neither a
    // report nor an exit, and --info leaves the lines out rather than showing them empty.
    EXPECT_EQ(lines.count("report"), 0u);
    EXPECT_EQ(lines.count("exit"), 0u);
    EXPECT_EQ(lines.at("end"), "missing, the recording was cut short (--allow-cut replays it up to the cut)");
    // --info tells where the lines end: the end line comes last.
    EXPECT_TRUE(info.Out.ends_with("(--allow-cut replays it up to the cut)\n"));
}

TEST(RecordingInfo, AScriptWithoutCommentsGivesItsHeaderEventsAndGameTime) {
    TempDir dir;
    // In the second case the indented "# exit: 4" counts although events come before it, while "#
    // host:" behind an event does not. The quit is the third event and gives the time, 125000 ms
    // or 2:05.000. The third case also has a line that ends in \r\n, which is accepted.
    const struct {
        const char* name;
        std::string text;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"an empty file", "", {{"kind", "script"}, {"events", "0"}, {"game-time", "0:00.000"}}},
        {"events and a quit, a comment that is no key, a key in a comment after an event",
         "# my own test\n10 move 5 5 # host: not a comment line\n  # exit: 4\n  \n7200 key esc\n125000 quit\n",
         {{"kind", "script"}, {"exit", "4"}, {"events", "3"}, {"game-time", "2:05.000"}}},
        {"a header, and a comment value that would act on a terminal",
         "seed 4294967295\nadapter ega\n# host: \x1b]0;title\x07\n0 key a\r\n",
         {{"kind", "script"}, {"host", "\\x1b]0;title\\x07"}, {"seed", "4294967295"}, {"adapter", "ega"},
          {"events", "1"}, {"game-time", "0:00.000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "game.txt";
        WriteFile(path, c.text);
        const auto info = RunProgram({"--info", path});
        ASSERT_EQ(info.ExitCode, 0) << info.Err;
        // The case is constant, so its map is copied before the file's line is added. The path is
        // known only here and not in the table.
        auto expected = c.expected;
        expected["file"] = path;
        // The comparison is exact, so a script gets no lines for a seed, an adapter or a host it
        // does not give.
        EXPECT_EQ(InfoLines(info.Out), expected);
    }
}

TEST(RecordingInfo, NamesAndValuesInTheInformationShowThePlayersLettersAndEscapeTheRest) {
    TempDir dir;
    const std::string folder = dir / "Nahr\xc3\xa1vky";
    // The name goes through a shell in single quotes, so the temporary folder's path must not have
    // a single quote in it.
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
    const std::string path = folder + "/hra.rec";
    // After readable letters come a mark that turns the writing direction (U+202E), a control
    // character outside ASCII (U+009B) and a byte that is not UTF-8. The last three are what has
    // to be escaped.
    WriteFile(path, "# host: Ko\xc5\xa1\xc3\xadk\xe2\x80\xae\xc2\x9b\xff\n0 key a\n");
    const auto info = RunProgram({"--info", path});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    const auto lines = InfoLines(info.Out);
    EXPECT_EQ(lines.at("file"), path);
    // The letters stay as they are, and the other characters are escaped byte by byte: three
    // bytes, two and one. A recording's own comments are stricter and escape every non-ASCII byte.
    EXPECT_EQ(lines.at("host"), "Ko\xc5\xa1\xc3\xadk\\xe2\\x80\\xae\\xc2\\x9b\\xff");
}

TEST(RecordingInfo, AFileThatIsNoScriptOrABadCommandLineIsOneLineOnStderrAndExit2) {
    TempDir dir;
    const std::string bad = dir / "picture.png";
    WriteFile(bad, "# host: window\n0 move 1 2\n\x89PNG\r\n");
    const std::string good = dir / "good.txt";
    WriteFile(good, "0 move 1 2\n");
    // The later cases put --info beside other options, before and after it. They name a file that
    // can be read, so the refusal comes from the command line alone.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"not a script", {"--info", bad}, "vrtulnik: " + bad + ":3: expected a time or a header (seed, adapter), got '\\x89PNG'\n"},
        {"no such file", {"--info", dir / "none.txt"}, "vrtulnik: " + dir / "none.txt" + ": cannot open: No such file or directory\n"},
        {"a directory", {"--info", dir.Path()}, "vrtulnik: " + dir.Path() + ": is a directory\n"},
        {"no file named", {"--info"}, "vrtulnik: --info needs a value (see --help)\n"},
        {"with a game's option", {"--info", good, "--headless"},
         "vrtulnik: --headless does not go with --info, which starts no game (see --help)\n"},
        {"after a game's option", {"--seed=5", "--info", good},
         "vrtulnik: --seed does not go with --info, which starts no game (see --help)\n"},
        {"with help", {"-h", "--info", good}, "vrtulnik: -h does not go with --info, which starts no game (see --help)\n"},
        {"twice", {"--info", good, "--info", good}, "vrtulnik: --info given twice (see --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunProgram(c.args);
        EXPECT_EQ(r.ExitCode, 2);
        // Nothing may be printed before the failure. This matters for the bad picture, where a
        // host and an event come ahead of the line that is refused.
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, c.error);
    }
}

TEST(RecordingInfo, AnInfoThatCannotBeWrittenIsAnError) {
    TempDir dir;
    const std::string good = dir / "good.txt";
    WriteFile(good, "0 move 1 2\n");
    // /dev/full takes nothing: the text never reaches its reader.
    const std::string shell = "exec " + std::string(VRTULNIK_BINARY) + " --info '" + good + "' >/dev/full 2>" + (dir / "err");
    // Opening /dev/full succeeds and only writing to it fails, so the program has to notice the
    // failed write to end with anything but 0.
    EXPECT_NE(std::system(shell.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(dir / "err"), "vrtulnik: cannot write the information: No space left on device\n");
}

}  // namespace
