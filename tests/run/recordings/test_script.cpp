// SPDX-License-Identifier: MIT
#include "run/recordings/script.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace run {
namespace {

using namespace platform;

using K = EventKind;
using namespace std::string_literals;

// Tests for the text form of a recorded game. ParseScript turns text into an optional seed, an
// optional adapter and a list of timed events; FormatScriptHeader, FormatEvent and
// FormatScriptTrailer write such text, and LoadScript reads it from a path. Tables pin the
// accepted lines, the exact error texts and the written lines, then a round trip joins both
// directions. The file tests check that events and line numbers stay right however the input is
// read, and the last test covers recordings that were cut off.
std::vector<InputEvent> EventsOf(std::string_view text) {
    const ScriptResult r = ParseScript(text, "game.txt");
    // ASSERT_TRUE would not compile here, since it returns without a value. After a failure the
    // caller still gets a list, and its own size check stops it.
    EXPECT_TRUE(r.Ok) << r.Error;
    return r.Value.Events.ToVector();
}

void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps "\r\n" exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete before LoadScript opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// Each line is parsed as a whole script, which also shows that an event needs no header before it.
TEST(Script, AcceptsEveryEventForm) {
    struct Case {
        std::string_view Line;
        InputEvent Expected;
    };
    // The two numbers after the kind depend on it: x and y for a move, 0, 1 or 2 for the left,
    // right or middle button, a character code for Key, a scan code for Extended. Leading zeros
    // stay decimal, so 007 is 7. A single character stands for itself, so "f" is a letter while
    // "f1" is scan code 59. '#' starts a comment even without a space before it, so that key has
    // to be written as "char 35".
    const Case cases[] = {
        {"0 move 0 0", {0, K::Move, 0, 0}},
        {"9223372036854775807 move 65535 65535", {9223372036854775807ull, K::Move, 65535, 65535}},
        {"5 move 007 10", {5, K::Move, 7, 10}},
        {"1 down left", {1, K::Down, 0, 0}},
        {"1 down right", {1, K::Down, 1, 0}},
        {"1 down middle", {1, K::Down, 2, 0}},
        {"2 up left", {2, K::Up, 0, 0}},
        {"2 up right", {2, K::Up, 1, 0}},
        {"2 up middle", {2, K::Up, 2, 0}},
        {"3 key a", {3, K::Key, 'a', 0}},
        {"3 key A", {3, K::Key, 'A', 0}},
        {"3 key !", {3, K::Key, '!', 0}},
        {"3 key ~", {3, K::Key, '~', 0}},
        {"3 key '", {3, K::Key, '\'', 0}},
        {"3 key f", {3, K::Key, 'f', 0}},
        {"4 key space", {4, K::Key, 32, 0}},
        {"4 key esc", {4, K::Key, 27, 0}},
        {"4 key enter", {4, K::Key, 13, 0}},
        {"4 key backspace", {4, K::Key, 8, 0}},
        {"4 key tab", {4, K::Key, 9, 0}},
        {"5 key up", {5, K::Extended, 72, 0}},
        {"5 key down", {5, K::Extended, 80, 0}},
        {"5 key left", {5, K::Extended, 75, 0}},
        {"5 key right", {5, K::Extended, 77, 0}},
        {"5 key home", {5, K::Extended, 71, 0}},
        {"5 key end", {5, K::Extended, 79, 0}},
        {"5 key pgup", {5, K::Extended, 73, 0}},
        {"5 key pgdn", {5, K::Extended, 81, 0}},
        {"5 key ins", {5, K::Extended, 82, 0}},
        {"5 key del", {5, K::Extended, 83, 0}},
        {"5 key f1", {5, K::Extended, 59, 0}},
        {"5 key f2", {5, K::Extended, 60, 0}},
        {"5 key f9", {5, K::Extended, 67, 0}},
        {"5 key f10", {5, K::Extended, 68, 0}},
        {"6 key char 1", {6, K::Key, 1, 0}},
        {"6 key char 35", {6, K::Key, '#', 0}},
        {"6 key char 255", {6, K::Key, 255, 0}},
        {"6 key scan 0", {6, K::Extended, 0, 0}},
        {"6 key scan 255", {6, K::Extended, 255, 0}},
        {"7 quit", {7, K::Quit, 0, 0}},
        {"\t8\tmove  1\t 2   ", {8, K::Move, 1, 2}},
        {"8 key esc # the game ends here", {8, K::Key, 27, 0}},
        {"8 quit#no space before the comment", {8, K::Quit, 0, 0}},
        {"8 key enter\r", {8, K::Key, 13, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Line));
        const std::vector<InputEvent> events = EventsOf(c.Line);
        // Stops the test before events[0] would read from an empty list.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.Expected);
    }
}

// Mixes both kinds of line end and leaves the last line without one. Comments and blank lines may
// stand before, between and after the header lines.
TEST(Script, ReadsHeaderCommentsAndBlankLinesInOrder) {
    const ScriptResult r = ParseScript(
        "# a recorded game\r\n"
        "\r\n"
        "adapter ega\r\n"
        "   # indented comment\n"
        "seed 18446744073709551615\n"
        "\t \n"
        "0 move 10 20\n"
        "0 down left\n"
        "40 key z\n"
        "40 quit",  // no line end after the last line
        "game.txt");
    ASSERT_TRUE(r.Ok) << r.Error;
    // Seed is an optional, and an empty optional never equals a value, so this checks both that it
    // was given and that all 64 bits survived.
    EXPECT_EQ(r.Value.Seed, 18446744073709551615ull);
    EXPECT_EQ(r.Value.ScriptAdapter, Adapter::Ega);
    // Events with equal times are allowed and keep the order of the text: at time 0 the move stays
    // before the button press.
    const std::vector<InputEvent> expected{
        {0, K::Move, 10, 20}, {0, K::Down, 0, 0}, {40, K::Key, 'z', 0}, {40, K::Quit, 0, 0}};
    EXPECT_EQ(r.Value.Events, expected);
}

// A script without events is valid. The seed and the adapter stay unset instead of getting a
// default, so a caller can tell "not given" from "seed 0".
TEST(Script, EmptyOrCommentOnlyScriptsHaveNoHeaderAndNoEvents) {
    for (const std::string_view text : {"", "\n\n", "# nothing here\n   \t\n", "\r\n"}) {
        SCOPED_TRACE(std::string(text));
        const ScriptResult r = ParseScript(text, "game.txt");
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_FALSE(r.Value.Seed.has_value());
        EXPECT_FALSE(r.Value.ScriptAdapter.has_value());
        EXPECT_TRUE(r.Value.Events.empty());
    }
}

TEST(Script, MalformedLinesNameFileLineAndFault) {
    struct Case {
        // An owning string, because some cases are joined at run time and a view of them would
        // dangle. The s suffix keeps the text after an embedded NUL, where a plain literal would
        // end.
        std::string Text;
        std::string Error;
    };
    const Case cases[] = {
        {"0 jump", "game.txt:1: unknown event 'jump'"},
        {"0 Move 1 1", "game.txt:1: unknown event 'Move' (names are lower case)"},
        {"100 quit\n# gap\n90 quit", "game.txt:3: time 90 goes back before 100"},
        {"0 move 70000 0", "game.txt:1: x 70000 is out of range 0..65535"},
        {"0 move 0 65536", "game.txt:1: y 65536 is out of range 0..65535"},
        {"0 move -1 0", "game.txt:1: x '-1' is not a number"},
        {"0 move +1 0", "game.txt:1: x '+1' is not a number"},
        {"0 move 0x10 0", "game.txt:1: x '0x10' is not a number"},
        {"0 move 1", "game.txt:1: '0 move 1' is not TIME move X Y"},
        {"0 move 1 2 3", "game.txt:1: '0 move 1 2 3' is not TIME move X Y"},
        {"0 move 1 # 2", "game.txt:1: '0 move 1' is not TIME move X Y"},
        {"0 down top", "game.txt:1: unknown button 'top' (left, right or middle)"},
        {"0 up", "game.txt:1: '0 up' is not TIME up BUTTON"},
        {"0 down left right", "game.txt:1: '0 down left right' is not TIME down BUTTON"},
        {"\n0 key foo", "game.txt:2: unknown key name 'foo'"},
        {"0 key ESC", "game.txt:1: unknown key name 'ESC' (names are lower case)"},
        {"0 key \x01", "game.txt:1: unknown key name '\\x01'"},
        {"0 key a\rb", "game.txt:1: unknown key name 'a\\x0db'"},
        {"0 key", "game.txt:1: '0 key' is not TIME key NAME"},
        {"0 key a b", "game.txt:1: '0 key a b' is not TIME key NAME"},
        {"0 key char", "game.txt:1: '0 key char' is not TIME key char N"},
        {"0 key scan 1 2", "game.txt:1: '0 key scan 1 2' is not TIME key scan N"},
        {"0 key char 0", "game.txt:1: char 0 is out of range 1..255"},
        {"0 key char 256", "game.txt:1: char 256 is out of range 1..255"},
        {"0 key scan 256", "game.txt:1: scan 256 is out of range 0..255"},
        {"0 key char x", "game.txt:1: char 'x' is not a number"},
        {"0 quit now", "game.txt:1: '0 quit now' is not TIME quit"},
        {"0", "game.txt:1: '0' is not TIME EVENT [ARGS]"},
        {"move 1 1", "game.txt:1: expected a time or a header (seed, adapter), got 'move'"},
        {"Seed 5", "game.txt:1: expected a time or a header (seed, adapter), got 'Seed'"},
        {"-5 quit", "game.txt:1: time '-5' is not a number"},
        {"9223372036854775808 quit", "game.txt:1: time 9223372036854775808 is out of range 0..9223372036854775807"},
        {"99999999999999999999999999 quit",
         "game.txt:1: time 99999999999999999999999999 is out of range 0..9223372036854775807"},
        {"0 quit\nseed 5", "game.txt:2: header line 'seed 5' after the first event"},
        {"seed 1\nadapter vga\nseed 1", "game.txt:3: seed given twice (first on line 1)"},
        {"adapter vga\nadapter ega", "game.txt:2: adapter given twice (first on line 1)"},
        {"adapter cga", "game.txt:1: adapter 'cga' is not vga or ega"},
        {"adapter", "game.txt:1: 'adapter' is not adapter vga|ega"},
        {"seed", "game.txt:1: 'seed' is not seed N"},
        {"seed 1 2", "game.txt:1: 'seed 1 2' is not seed N"},
        {"seed -1", "game.txt:1: seed '-1' is not a number"},
        {"seed 18446744073709551616", "game.txt:1: seed 18446744073709551616 is out of range 0..18446744073709551615"},
        {"\n\n\n\n0 qu\0it"s, "game.txt:5: line contains a NUL byte"},
        {"0 quit # \0"s, "game.txt:1: line contains a NUL byte"},
        {"0 key " + std::string(60, 'x'), "game.txt:1: unknown key name '" + std::string(48, 'x') + "...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const ScriptResult r = ParseScript(c.Text, "game.txt");
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, c.Error);
        // A failed parse hands out no events, even when earlier lines were good, as with the quit
        // before "seed 5".
        EXPECT_TRUE(r.Value.Events.empty());
    }
}

TEST(Script, LinesUpTo4096CharactersAreAcceptedCrlfIncluded) {
    // "0 quit" has 6 characters, so 4090 spaces bring the line to exactly 4096. The spaces do not
    // change the event.
    const std::string longest = "0 quit" + std::string(4090, ' ');
    ASSERT_EQ(longest.size(), 4096u);
    // The line end is not part of the length: "\n", "\r\n" and a lone "\r" at the end of the text
    // all leave 4096 characters.
    for (const std::string& text : {longest, longest + "\n", longest + "\r\n", longest + "\r"}) {
        const ScriptResult r = ParseScript(text, "game.txt");
        EXPECT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Value.Events.size(), 1u);
    }
    const std::string tooLong = "\n\n\n\n\n\n\n" + longest + " \r\n0 quit\n";
    EXPECT_EQ(ParseScript(tooLong, "game.txt").Error, "game.txt:8: line longer than 4096 characters");
}

// The parser accepts several spellings of some keys, but FormatEvent has to choose one: a name if
// there is one, then the bare character, then a number.
TEST(Script, FormatEventWritesCanonicalLines) {
    struct Case {
        InputEvent Event;
        std::string_view Line;
    };
    // '#' becomes "char 35", since a bare one would be read back as a comment. Codes 127 and 200
    // are not printable ASCII and are written as numbers too. An Extended 'a' is scan code 97 and
    // must not turn into the letter key.
    const Case cases[] = {
        {{12, K::Move, 65535, 0}, "12 move 65535 0"},
        {{0, K::Down, 1, 0}, "0 down right"},
        {{9223372036854775807ull, K::Up, 2, 0}, "9223372036854775807 up middle"},
        {{1, K::Key, 'a', 0}, "1 key a"},
        {{1, K::Key, '#', 0}, "1 key char 35"},
        {{1, K::Key, ' ', 0}, "1 key space"},
        {{1, K::Key, 27, 0}, "1 key esc"},
        {{1, K::Key, 127, 0}, "1 key char 127"},
        {{1, K::Key, 200, 0}, "1 key char 200"},
        {{1, K::Extended, 59, 0}, "1 key f1"},
        {{1, K::Extended, 83, 0}, "1 key del"},
        {{1, K::Extended, 0, 0}, "1 key scan 0"},
        {{1, K::Extended, 'a', 0}, "1 key scan 97"},
        {{3, K::Quit, 0, 0}, "3 quit"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatEvent(c.Event), c.Line);
}

TEST(Script, EveryEventSurvivesFormatAndParse) {
    std::vector<InputEvent> events;
    std::uint64_t time = 0;
    // Codes start at 1 because the parser refuses char 0. The counter is wider than 8 bits, as an
    // 8-bit one could never pass 255 and end the loop.
    for (std::uint16_t code = 1; code <= 255; ++code) events.push_back({time++, K::Key, code, 0});
    for (std::uint16_t code = 0; code <= 255; ++code) events.push_back({time++, K::Extended, code, 0});
    for (std::uint16_t button = 0; button < 3; ++button) {
        // By now time is 511, after 255 keys and 256 scan codes. The button and move events share
        // it, so the round trip also covers equal times.
        events.push_back({time, K::Down, button, 0});
        events.push_back({time, K::Up, button, 0});
    }
    events.push_back({time, K::Move, 0, 65535});
    events.push_back({time, K::Move, 65535, 0});
    // The largest time has to come last, because the parser refuses a time that goes back.
    events.push_back({9223372036854775807ull, K::Quit, 0, 0});

    // The order matters: a header line after the first event is an error, and the trailer marks
    // the end of a complete recording.
    std::string text = FormatScriptHeader(4102444800000ull, Adapter::Ega);
    // FormatEvent returns the bare line, so the line end is added here.
    for (const InputEvent& e : events) text += FormatEvent(e) + "\n";
    text += FormatScriptTrailer();
    const ScriptResult r = ParseScript(text, "recording.txt");
    ASSERT_TRUE(r.Ok) << r.Error;
    // A clock seed is far above 32 bits; a recording must replay with it.
    EXPECT_EQ(r.Value.Seed, 4102444800000ull);
    EXPECT_EQ(r.Value.ScriptAdapter, Adapter::Ega);
    ASSERT_EQ(r.Value.Events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(FormatEvent(events[i]));
        EXPECT_EQ(r.Value.Events[i], events[i]);
    }
}

// Faults of the file itself name the path without a line number, unlike faults in its text.
TEST(Script, LoadScriptReportsFaultsOfTheFileItself) {
    testsupport::TempDir dir;
    const std::string missing = dir / "missing.txt";
    EXPECT_EQ(LoadScript(missing).Error, missing + ": cannot open: No such file or directory");
    const ScriptResult r = LoadScript(dir.Path());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, dir.Path() + ": is a directory");
    const std::string empty = dir / "empty.txt";
    WriteFile(empty, "");
    // An empty file is a valid script, just as empty text is.
    EXPECT_TRUE(LoadScript(empty).Ok);
}

TEST(Script, LoadScriptReadsLargeFilesAcrossItsReadBuffer) {
    testsupport::TempDir dir;
    const std::string path = dir / "long.txt";
    std::string text = "seed 3\r\nadapter vga\r\n";
    // Lines grow from "0 move 0 100" to five-digit times, so line ends fall at shifting offsets
    // and some lines straddle two reads of a fixed-size buffer.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + " move " + std::to_string(i % 640) + " 100\r\n";
    WriteFile(path, text + "20000 quit");
    const ScriptResult r = LoadScript(path);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Value.Seed, 3u);
    // 20000 moves and the final quit, which has no line end.
    ASSERT_EQ(r.Value.Events.size(), 20001u);
    // The time equals the index, so a lost or doubled line would show here. The x value is 12345 %
    // 640 = 185.
    EXPECT_EQ(r.Value.Events[12345], (InputEvent{12345, K::Move, 12345 % 640, 100}));
    EXPECT_EQ(r.Value.Events.back(), (InputEvent{20000, K::Quit, 0, 0}));

    // Faults found far into the file keep their true line numbers, however the reads fall.
    WriteFile(path, text + "19999 jump\r\n");
    EXPECT_EQ(LoadScript(path).Error, path + ":20003: unknown event 'jump'");
    WriteFile(path, text + std::string(70000, 'x') + "\n");
    EXPECT_EQ(LoadScript(path).Error, path + ":20003: line longer than 4096 characters");
}

TEST(Script, LoadScriptStopsAtTheFirstBadLineOfAnEndlessFile) {
    // A device that never ends must still give an error, not a program that reads forever.
    EXPECT_EQ(LoadScript("/dev/zero").Error, "/dev/zero:1: line longer than 4096 characters");
}

// A recording that has its trailer is complete. Without it, Replay drops an unended last line and
// keeps the rest, while Refuse rejects the whole text.
TEST(Script, ACutRecordingReplaysUpToItsCutOnlyWhenAllowed) {
    const std::string header = FormatScriptHeader(5, Adapter::Vga);
    const std::string events = "10 move 1 2\n20 key a\n";
    const std::vector<InputEvent> both{{10, K::Move, 1, 2}, {20, K::Key, 'a', 0}};
    const std::vector<InputEvent> first{{10, K::Move, 1, 2}};
    struct Case {
        std::string Name;
        std::string Text;
        std::vector<InputEvent> Replayed;  // what CutRecording::Replay gives
        bool RefusedWhole;                 // whether CutRecording::Refuse rejects it
    };
    // When the cut falls inside the trailer, the torn line is only a comment, so both events are
    // kept. A header alone gives no events, but its seed still counts.
    const Case cases[] = {
        {"whole", header + events + FormatScriptTrailer(), both, false},
        {"cut between lines", header + events, both, true},
        // The recorder ends every line, so an unended last line may be torn: "20 key a" could have been "20 key ab".
        {"cut within a line", header + "10 move 1 2\n20 key a", first, true},
        {"cut within the trailer", header + events + "# end of rec", both, true},
        {"cut right after the header", header, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ScriptResult replayed = ParseScript(c.Text, "game.txt.part", CutRecording::Replay);
        ASSERT_TRUE(replayed.Ok) << replayed.Error;
        EXPECT_EQ(replayed.Value.Events.ToVector(), c.Replayed);
        EXPECT_EQ(replayed.Value.Seed, 5u);
        // Without the third argument a cut recording is refused, so replaying one has to be asked
        // for.
        const ScriptResult refused = ParseScript(c.Text, "game.txt.part");
        EXPECT_EQ(refused.Ok, !c.RefusedWhole);
        if (c.RefusedWhole) {
            EXPECT_NE(refused.Error.find("game.txt.part:"), std::string::npos) << refused.Error;
        }
    }
    // A script that is no recording keeps its unended last line, and a fault before the cut is still a fault.
    const ScriptResult plain = ParseScript("10 move 1 2\n20 key a", "plain.txt", CutRecording::Replay);
    ASSERT_TRUE(plain.Ok) << plain.Error;
    EXPECT_EQ(plain.Value.Events.ToVector(), both);
    const ScriptResult bad = ParseScript(header + "10 jump\n20 key a", "game.txt.part", CutRecording::Replay);
    EXPECT_FALSE(bad.Ok);
    EXPECT_EQ(bad.Error.rfind("game.txt.part:4: ", 0), 0u) << bad.Error;
}

}  // namespace
}  // namespace run
