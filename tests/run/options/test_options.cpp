// SPDX-License-Identifier: MIT
#include "run/options/options.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/in_language.hpp"

namespace run {
namespace {

using namespace platform;

// Runs argument lists through ParseOptions and compares either the filled Options or the exact
// error line, then holds the help text, the manual pages and the window's settings against the
// tables the options come from. Arguments travel as string views, so text built while a test runs
// is kept in a local that lives as long as the result. The messages and the help follow the
// language in force, which an InLanguage object changes; English text is therefore taken before
// such an object is made.
OptionsResult Parse(const std::vector<std::string_view>& args) {
    return ParseOptions(args);
}

TEST(Options, NoArgumentsIsTheGameAsItAlwaysWas) {
    const OptionsResult r = Parse({});
    ASSERT_TRUE(r.Ok) << r.Error;
    const Options& o = r.Value;
    EXPECT_EQ(o.Adapter, Adapter::Vga);
    EXPECT_FALSE(o.AdapterGiven);
    EXPECT_FALSE(o.Headless);
    EXPECT_FALSE(o.ScriptPath || o.Seed || o.Frames || o.TracePath || o.ScreenshotPath || o.RecordPath || o.VerifyPath);
    EXPECT_TRUE(o.Shots.empty());
    // The option accepts 1 to 16, so 0 can only mean that no scale was asked for.
    EXPECT_EQ(o.Window.Scale, 0);
    EXPECT_FALSE(o.Window.Fullscreen || o.Window.Capture || o.Help || o.Version);
    EXPECT_FALSE(o.Window.HoldClicks || o.NoConfig || o.AllowCut);
    EXPECT_TRUE(o.Window.PauseWhenAway);
    // Unlike the scale, this default lies inside the accepted range of 10 to 1000, so the value
    // alone does not tell whether the option was given.
    EXPECT_EQ(o.Window.MouseSpeed, 100);
}

// Every 64-bit seed, the clock's milliseconds and the numbers above JavaScript's exact range included.
TEST(Options, SeedTakesTheWhole64BitRange) {
    // The values sit at the edges where a narrower type would change them: 4294967296 is the first
    // that needs more than 32 bits, 9007199254740993 is 2^53 + 1, which a double rounds to ...992,
    // and the last is 2^64 - 1.
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{4294967295u}, std::uint64_t{4294967296u},
                                     std::uint64_t{1798678401518u}, std::uint64_t{9007199254740993u},
                                     std::uint64_t{18446744073709551615u}}) {
        // The text is a named local because the arguments only view it, and r is still read after
        // the call.
        const std::string text = std::to_string(seed);
        const OptionsResult r = Parse({"--seed", text});
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Value.Seed, seed);
    }
}

TEST(Options, EveryOptionInBothSpellings) {
    // Values come both as the next argument and after an equals sign. --shot is the option here
    // that may be repeated, even for the same frame, and a lone "-" is accepted as the value of
    // --record although it is refused as an argument of its own.
    const OptionsResult r = Parse({"--headless", "--adapter", "ega", "--script", "game.txt", "--seed=4294967295",
                                   "--frames", "1", "--trace=t.jsonl", "--screenshot", "end.png", "--shot", "5:a.png",
                                   "--shot=4294967295:b:c.png", "--shot", "5:again.png", "--record", "-",
                                   "--verify=v.jsonl", "--allow-cut"});
    ASSERT_TRUE(r.Ok) << r.Error;
    const Options& o = r.Value;
    EXPECT_TRUE(o.Headless);
    EXPECT_EQ(o.Adapter, Adapter::Ega);
    EXPECT_TRUE(o.AdapterGiven);
    EXPECT_EQ(o.ScriptPath, "game.txt");
    EXPECT_EQ(o.Seed, 4294967295u);
    EXPECT_EQ(o.Frames, 1u);
    EXPECT_EQ(o.TracePath, "t.jsonl");
    EXPECT_EQ(o.ScreenshotPath, "end.png");
    // The shots keep the order of the command line and are not sorted or merged by frame. The
    // number ends at the first colon, so "4294967295:b:c.png" is frame 4294967295 and the file
    // "b:c.png".
    const std::vector<std::pair<std::uint64_t, std::string>> shots{
        {5, "a.png"}, {4294967295u, "b:c.png"}, {5, "again.png"}};
    EXPECT_EQ(o.Shots, shots);
    EXPECT_EQ(o.RecordPath, "-");
    EXPECT_EQ(o.VerifyPath, "v.jsonl");
    EXPECT_TRUE(o.AllowCut);
    EXPECT_FALSE(o.Help || o.Version);
}

TEST(Options, CheckTakesFilesRepeatedAndAfterItsValueAndGoesOnlyWithTheLanguage) {
    // --check goes on collecting plain arguments after its value. --language interrupts the list,
    // the second --check adds to it and "c" still joins. The form with an equals sign is what lets
    // a file name begin with "--".
    const OptionsResult r = Parse({"--check", "a.rec", "b.rec", "--language", "cs", "--check=--odd", "c"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Value.CheckPaths, (std::vector<std::string_view>{"a.rec", "b.rec", "--odd", "c"}));
    const OptionsResult all = Parse({"--verify-all=games", "--language", "en"});
    ASSERT_TRUE(all.Ok) << all.Error;
    EXPECT_EQ(all.Value.VerifyAllPath, "games");
    EXPECT_TRUE(all.Value.CheckPaths.empty());
    const OptionsResult daily = Parse({"--daily", "--headless", "--record", "d.rec"});
    ASSERT_TRUE(daily.Ok) << daily.Error;
    EXPECT_TRUE(daily.Value.Daily);
    EXPECT_FALSE(Parse({}).Value.Daily);

    // The refusals that involve two options do not depend on which comes first: --headless before
    // --verify-all is blamed just as --seed after --check is. The message names the option that
    // has to go and the one it clashes with.
    const struct {
        std::vector<std::string_view> Args;
        const char* Error;
    } refused[] = {
        {{"--check", "a", "--seed", "4"}, "vrtulnik: --seed does not go with --check, which starts no game (see --help)"},
        {{"--headless", "--verify-all", "d"},
         "vrtulnik: --headless does not go with --verify-all, which starts no game (see --help)"},
        {{"--verify-all", "d", "--check", "a"}, "vrtulnik: --check does not go with --verify-all (see --help)"},
        {{"--verify-all", "d", "--verify-all", "e"}, "vrtulnik: --verify-all given twice (see --help)"},
        {{"--check", "a", "--info", "b"}, "vrtulnik: --check does not go with --info, which starts no game (see --help)"},
        {{"--check"}, "vrtulnik: --check needs a value (see --help)"},
        {{"--daily", "--seed", "4"}, "vrtulnik: --daily does not go with --seed (see --help)"},
        {{"--script", "s", "--daily"}, "vrtulnik: --daily does not go with --script (see --help)"},
        {{"--daily=yes"}, "vrtulnik: --daily takes no value (see --help)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Error);
        const OptionsResult bad = Parse(c.Args);
        EXPECT_FALSE(bad.Ok);
        EXPECT_EQ(bad.Error, c.Error);
    }
}

TEST(Options, TheKeptGamesOptionsAreTheWindows) {
    // --resume and --resume-from are stored apart: naming a file leaves Resume false. --no-keep
    // may go with a named file, while --resume together with --resume-from is refused in the table
    // of bad lines further down.
    const struct {
        std::vector<std::string_view> args;
        bool noKeep, resume;
        std::optional<std::string> from;
    } cases[] = {
        {{}, false, false, std::nullopt},
        {{"--no-keep"}, true, false, std::nullopt},
        {{"--resume"}, false, true, std::nullopt},
        {{"--resume-from", "g.txt.part"}, false, false, "g.txt.part"},
        {{"--resume-from=g.txt", "--no-keep"}, true, false, "g.txt"},
    };
    for (const auto& c : cases) {
        const OptionsResult r = Parse(c.args);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Value.NoKeep, c.noKeep);
        EXPECT_EQ(r.Value.Resume, c.resume);
        EXPECT_EQ(r.Value.ResumeFromPath, c.from);
    }
}

TEST(Options, EveryWindowOptionInBothSpellings) {
    // No --headless is given, so the window's options are allowed, and --script is accepted beside
    // them: a script does not need a run without a window.
    const OptionsResult r = Parse({"--scale", "16", "--fullscreen", "--capture", "--hold-clicks",
                                   "--no-pause-when-away", "--mouse-speed=250", "--no-config", "--script", "r.txt"});
    ASSERT_TRUE(r.Ok) << r.Error;
    const Options& o = r.Value;
    EXPECT_FALSE(o.Headless);
    EXPECT_EQ(o.Window.Scale, 16);
    EXPECT_TRUE(o.Window.Fullscreen);
    EXPECT_TRUE(o.Window.Capture);
    EXPECT_TRUE(o.Window.HoldClicks);
    EXPECT_FALSE(o.Window.PauseWhenAway);
    EXPECT_EQ(o.Window.MouseSpeed, 250);
    EXPECT_TRUE(o.NoConfig);
    EXPECT_EQ(o.ScriptPath, "r.txt");

    // The two numbers swap their spellings here and take the other ends of their ranges, 1000 at
    // the top and 1 at the bottom.
    const OptionsResult spaced = Parse({"--mouse-speed", "1000", "--scale=1"});
    ASSERT_TRUE(spaced.Ok) << spaced.Error;
    EXPECT_EQ(spaced.Value.Window.MouseSpeed, 1000);
    EXPECT_EQ(spaced.Value.Window.Scale, 1);
    EXPECT_TRUE(spaced.Value.Window.PauseWhenAway);
    EXPECT_FALSE(spaced.Value.Window.HoldClicks || spaced.Value.NoConfig);
}

TEST(Options, ShortHelpIsHelp) {
    // The first list spells out its type so that the compiler can deduce the element type of the
    // outer braces; the others follow it. Help may stand before or after other options, or be
    // asked for twice in two spellings.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"-h"}, {"--seed", "3", "-h"}, {"-h", "--help"}, {"--headless", "-h"}}) {
        SCOPED_TRACE(args.size());
        const OptionsResult r = Parse(args);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_TRUE(r.Value.Help);
        EXPECT_FALSE(r.Value.Version);
    }
}

TEST(Options, SmallestValuesAndGivenVga) {
    // The adapter given equals the default, so only AdapterGiven shows that it was asked for.
    // --help and --version are both recorded when they come together; the parser does not choose
    // between them.
    const OptionsResult r = Parse({"--seed", "0", "--scale=1", "--adapter=vga", "--help", "--version", "--mouse-speed=10"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Value.Seed, 0u);
    EXPECT_EQ(r.Value.Window.Scale, 1);
    EXPECT_EQ(r.Value.Adapter, Adapter::Vga);
    EXPECT_TRUE(r.Value.AdapterGiven);
    EXPECT_TRUE(r.Value.Help);
    EXPECT_TRUE(r.Value.Version);
    EXPECT_EQ(r.Value.Window.MouseSpeed, 10);
}

TEST(Options, FrameNumbersTakeAllSixtyFourBits) {
    // Both frame options take the largest 64-bit number. The second shot is 2^32, which would turn
    // into 0 if the number passed through 32 bits on its way.
    const OptionsResult r = Parse({"--frames", "18446744073709551615", "--shot", "18446744073709551615:last.png",
                                   "--shot=4294967296:past32.png"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Value.Frames, 18446744073709551615u);
    const std::vector<std::pair<std::uint64_t, std::string>> shots{
        {18446744073709551615u, "last.png"}, {4294967296u, "past32.png"}};
    EXPECT_EQ(r.Value.Shots, shots);
}

TEST(Options, BadCommandLinesGiveOneLineNamingTheOption) {
    // A value is shown escaped and cut, so that the line stays one line of sane length.
    const std::string longOption = "--" + std::string(5000, 'x');
    // The cut keeps 48 characters of the argument, the two hyphens and 46 of the 5000 letters, and
    // marks the rest with three dots.
    const std::string longOptionError = "vrtulnik: unknown option '--" + std::string(46, 'x') + "...' (see --help)";
    // Both fields are views, so the two long strings above have to be locals that outlive the
    // table.
    struct Case {
        std::vector<std::string_view> Args;
        std::string_view Error;
    };
    // Arguments are read from left to right and the first bad one is reported, so "--seed 1
    // --bogus --seed x" complains about --bogus. Rules between options are applied after that:
    // "--headless --scale 99" reports the number, "--headless --scale 2" the missing window. The
    // word after an option is not taken as its value if it starts with "--", but "-1" is taken and
    // then refused as a number. An empty value counts as missing where one is needed, and as a
    // value where none is allowed.
    const Case cases[] = {
        {{"--foo"}, "vrtulnik: unknown option '--foo' (see --help)"},
        {{"--foo=1"}, "vrtulnik: unknown option '--foo' (see --help)"},
        {{"-x"}, "vrtulnik: unknown option '-x' (see --help)"},
        {{"-H"}, "vrtulnik: unknown option '-H' (see --help)"},
        {{"-help"}, "vrtulnik: unknown option '-help' (see --help)"},
        {{"-hh"}, "vrtulnik: unknown option '-hh' (see --help)"},
        {{"-h=1"}, "vrtulnik: -h takes no value (see --help)"},
        {{"--no-config=yes"}, "vrtulnik: --no-config takes no value (see --help)"},
        {{"--pause-when-away"}, "vrtulnik: unknown option '--pause-when-away' (see --help)"},
        {{"--mouse-speed"}, "vrtulnik: --mouse-speed needs a value (see --help)"},
        {{"--mouse-speed", "9"}, "vrtulnik: --mouse-speed: '9' is not a whole number from 10 to 1000 (see --help)"},
        {{"--mouse-speed", "1001"},
         "vrtulnik: --mouse-speed: '1001' is not a whole number from 10 to 1000 (see --help)"},
        {{"--mouse-speed=100%"},
         "vrtulnik: --mouse-speed: '100%' is not a whole number from 10 to 1000 (see --help)"},
        {{"--mouse-speed", "50", "--mouse-speed", "60"}, "vrtulnik: --mouse-speed given twice (see --help)"},
        // A window's option means nothing without a window, wherever it stands on the line.
        {{"--headless", "--scale", "2"}, "vrtulnik: --scale is for the window; --headless has none (see --help)"},
        {{"--fullscreen", "--headless"},
         "vrtulnik: --fullscreen is for the window; --headless has none (see --help)"},
        {{"--headless", "--capture"}, "vrtulnik: --capture is for the window; --headless has none (see --help)"},
        {{"--hold-clicks", "--headless"},
         "vrtulnik: --hold-clicks is for the window; --headless has none (see --help)"},
        {{"--headless", "--no-pause-when-away"},
         "vrtulnik: --no-pause-when-away is for the window; --headless has none (see --help)"},
        {{"--headless", "--mouse-speed=100"},
         "vrtulnik: --mouse-speed is for the window; --headless has none (see --help)"},
        {{"--no-config", "--seed", "1", "--headless", "--capture"},
         "vrtulnik: --no-config is for the window; --headless has none (see --help)"},
        {{"--headless", "--no-keep"}, "vrtulnik: --no-keep is for the window; --headless has none (see --help)"},
        {{"--resume", "--headless"}, "vrtulnik: --resume is for the window; --headless has none (see --help)"},
        {{"--headless", "--resume-from", "g.txt"},
         "vrtulnik: --resume-from is for the window; --headless has none (see --help)"},
        // A resumed game is one recording, played unseen and then live.
        {{"--resume", "--resume-from", "g.txt"}, "vrtulnik: --resume does not go with --resume-from (see --help)"},
        {{"--script", "a.txt", "--resume"}, "vrtulnik: --resume does not go with --script (see --help)"},
        {{"--resume-from", "g.txt", "--script", "a.txt"},
         "vrtulnik: --resume-from does not go with --script (see --help)"},
        {{"--resume-from"}, "vrtulnik: --resume-from needs a value (see --help)"},
        {{"--daily", "--resume"}, "vrtulnik: --resume does not go with --daily (see --help)"},
        // A bad value is found first, where it stands.
        {{"--headless", "--scale", "99"}, "vrtulnik: --scale: '99' is not a whole number from 1 to 16 (see --help)"},
        {{"--"}, "vrtulnik: unknown option '--' (see --help)"},
        {{"--Seed", "1"}, "vrtulnik: unknown option '--Seed' (see --help)"},
        {{"game.txt"}, "vrtulnik: unexpected argument 'game.txt'; every option starts with -- (see --help)"},
        {{"--headless", "-"}, "vrtulnik: unexpected argument '-'; every option starts with -- (see --help)"},
        {{"--seed"}, "vrtulnik: --seed needs a value (see --help)"},
        {{"--frames"}, "vrtulnik: --frames needs a value (see --help)"},
        {{"--seed="}, "vrtulnik: --seed needs a value (see --help)"},
        {{"--trace", ""}, "vrtulnik: --trace needs a value (see --help)"},
        {{"--script", "--headless"}, "vrtulnik: --script needs a value (see --help)"},
        {{"--seed", "-1"}, "vrtulnik: --seed: '-1' is not a whole number from 0 to 18446744073709551615 (see --help)"},
        {{"--seed", "18446744073709551616"},
         "vrtulnik: --seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615 (see --help)"},
        {{"--seed= 5"}, "vrtulnik: --seed: ' 5' is not a whole number from 0 to 18446744073709551615 (see --help)"},
        {{"--seed", "0x10"}, "vrtulnik: --seed: '0x10' is not a whole number from 0 to 18446744073709551615 (see --help)"},
        {{"--seed", "5\n"}, "vrtulnik: --seed: '5\\x0a' is not a whole number from 0 to 18446744073709551615 (see --help)"},
        {{"--frames", "0"},
         "vrtulnik: --frames: '0' is not a whole number from 1 to 18446744073709551615 (see --help)"},
        {{"--frames", "x"},
         "vrtulnik: --frames: 'x' is not a whole number from 1 to 18446744073709551615 (see --help)"},
        {{"--frames", "18446744073709551616"},
         "vrtulnik: --frames: '18446744073709551616' is not a whole number from 1 to 18446744073709551615 "
         "(see --help)"},
        {{"--frames=99999999999999999999999"},
         "vrtulnik: --frames: '99999999999999999999999' is not a whole number from 1 to 18446744073709551615 "
         "(see --help)"},
        {{"--scale", "0"}, "vrtulnik: --scale: '0' is not a whole number from 1 to 16 (see --help)"},
        {{"--scale", "17"}, "vrtulnik: --scale: '17' is not a whole number from 1 to 16 (see --help)"},
        {{"--shot", "5"},
         "vrtulnik: --shot: '5' is not N:FILE with N a frame from 1 to 18446744073709551615 (see --help)"},
        {{"--shot", "5:"},
         "vrtulnik: --shot: '5:' is not N:FILE with N a frame from 1 to 18446744073709551615 (see --help)"},
        {{"--shot", ":a.png"},
         "vrtulnik: --shot: ':a.png' is not N:FILE with N a frame from 1 to 18446744073709551615 (see --help)"},
        {{"--shot", "0:a.png"},
         "vrtulnik: --shot: '0:a.png' is not N:FILE with N a frame from 1 to 18446744073709551615 (see --help)"},
        {{"--shot", "18446744073709551616:a.png"},
         "vrtulnik: --shot: '18446744073709551616:a.png' is not N:FILE with N a frame from 1 to 18446744073709551615 "
         "(see --help)"},
        {{"--adapter", "cga"}, "vrtulnik: --adapter: 'cga' is not vga or ega (see --help)"},
        {{"--adapter", "VGA"}, "vrtulnik: --adapter: 'VGA' is not vga or ega (see --help)"},
        {{"--adapter", "\xc3\xa9ga\x1b[2J"},
         "vrtulnik: --adapter: '\xc3\xa9ga\\x1b[2J' is not vga or ega (see --help)"},
        {{longOption}, longOptionError},
        {{"--headless=yes"}, "vrtulnik: --headless takes no value (see --help)"},
        {{"--help="}, "vrtulnik: --help takes no value (see --help)"},
        {{"--seed", "1", "--seed", "1"}, "vrtulnik: --seed given twice (see --help)"},
        {{"--trace", "a", "--headless", "--trace=b"}, "vrtulnik: --trace given twice (see --help)"},
        {{"--adapter", "vga", "--adapter", "ega"}, "vrtulnik: --adapter given twice (see --help)"},
        {{"--seed", "1", "--bogus", "--seed", "x"}, "vrtulnik: unknown option '--bogus' (see --help)"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // The whole command line goes into the trace, since several rows expect much the same
        // message.
        for (const std::string_view a : c.Args) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        const OptionsResult r = Parse(c.Args);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, c.Error);
    }
}

// How --help and the manual page's paragraph head write an option: "--name, -n VALUE".
std::string Spelled(const OptionName& option) {
    std::string text(option.Name);
    // An empty short form or value adds neither text nor separator, so a plain flag is just its
    // name. The comparison with the manual is exact and would fail on a stray space.
    if (!option.Short.empty()) text += ", " + std::string(option.Short);
    if (!option.Value.empty()) text += " " + std::string(option.Value);
    return text;
}

// A roff line of the font macros (.B, .BI, .BR, ...) as the reader sees it: the macro's arguments joined,
// quotes taken off, "\-" a hyphen.
std::string RoffText(const std::string& line) {
    // The macro name ends at the first space. A line without one has no arguments, so the loop
    // below starts at the end and the text stays empty.
    const std::size_t space = line.find(' ');
    // Macros such as .BR and .BI set their arguments in alternating fonts with no space between
    // them, while .B and .I keep the spaces. So .BR \-\-help ", " \-h reads as "--help, -h": the
    // bare spaces go and the quoted one stays.
    const bool alternating = line.rfind(".B ", 0) != 0 && line.rfind(".I ", 0) != 0;
    std::string text;
    bool quoted = false;
    for (std::size_t i = space == std::string::npos ? line.size() : space + 1; i < line.size(); ++i) {
        const char c = line[i];
        // A quote only switches the state and is not copied. Spaces inside quotes belong to an
        // argument and are kept under every macro.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            // Two characters of the source stand for one hyphen, so the index moves once more to
            // step over the second.
            text += '-';
            ++i;
        } else if (c != ' ' || quoted || !alternating) {
            text += c;
        }
    }
    return text;
}

// The heads of a manual page's option paragraphs: the line after each .TP of its options' section (OPTIONS
// in the English page, VOLBY in the Czech one).
std::vector<std::string> ManualOptionHeads(const char* file = VRTULNIK_TEST_DIR "/../data/vrtulnik.6.in",
                                           std::string_view section = ".SH OPTIONS") {
    // A page that cannot be opened yields no lines and so an empty list, which is why the tests
    // assert that a list is not empty before they rely on it.
    std::ifstream page(file);
    std::vector<std::string> heads;
    bool inOptions = false;
    bool headDue = false;
    for (std::string line; std::getline(page, line);) {
        // Every section heading decides anew, and the whole line has to match: the wanted heading
        // opens the section and the next .SH closes it.
        if (line.rfind(".SH ", 0) == 0) inOptions = line == section;
        if (!inOptions) continue;
        // The flag is read before the current line sets it again, so it speaks of the line before:
        // .TP itself is skipped and the line after it is taken as the head. Swapping these two
        // steps would collect the .TP lines instead.
        if (headDue) heads.push_back(RoffText(line));
        headDue = line.rfind(".TP", 0) == 0;
    }
    return heads;
}

TEST(Options, EveryOptionOfTheTableIsInTheHelpAndTheManualPage) {
    const std::string help = HelpText();
    const std::vector<std::string> manual = ManualOptionHeads();
    ASSERT_FALSE(manual.empty()) << "no option paragraphs in data/vrtulnik.6.in";
    // The table leads and the texts are searched for its rows, so an option added to the table
    // without a help line or a manual paragraph fails here under its own name.
    for (const OptionName& option : OptionNames()) {
        const std::string spelled = Spelled(option);
        SCOPED_TRACE(spelled);
        // The option's line starts with it, and its text follows after spaces or on the next line.
        const bool listed = help.find("\n  " + spelled + " ") != std::string::npos ||
                            help.find("\n  " + spelled + "\n") != std::string::npos;
        EXPECT_TRUE(listed) << "not a line of --help";
        // The head has to equal the table's spelling in full, with the short form and the name of
        // the value.
        EXPECT_TRUE(std::find(manual.begin(), manual.end(), spelled) != manual.end()) << "no paragraph in the manual";
    }
}

// The Czech manual page has a paragraph for every option, in the English page's order; only the values'
// names (FILE, SOUBOR) are the language's own.
TEST(Options, TheCzechManualPageListsTheSameOptions) {
    // Cuts each head at the first space, bar or equals sign, so "--name VALUE" becomes "--name"
    // and a translated value name does not count. A comma before a short form stays, but it does
    // so in both languages. A head with none of these characters is kept whole.
    const auto names = [](const std::vector<std::string>& heads) {
        std::vector<std::string> out;
        for (const std::string& head : heads) out.push_back(head.substr(0, head.find_first_of(" |=")));
        return out;
    };
    const std::vector<std::string> english = names(ManualOptionHeads());
    const std::vector<std::string> czech =
        names(ManualOptionHeads(VRTULNIK_TEST_DIR "/../data/vrtulnik.cs.6.in", ".SH VOLBY"));
    ASSERT_FALSE(czech.empty()) << "no option paragraphs in data/vrtulnik.cs.6.in";
    // Comparing the lists as they are checks order and number as well as names.
    EXPECT_EQ(czech, english);
}

TEST(Options, HelpDocumentsTheControlsFilesAndExitCodes) {
    const std::string help = HelpText();
    for (const std::string_view name :
         {"Esc", "a, A", "z, Z", "F11", "128+N", "vrtulnik/settings", "Pictures/Vrtulnik"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    std::istringstream lines(help);
    // 79 characters leave the last column of an 80-column terminal free, so no line wraps. The
    // length is counted in bytes.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(help.back(), '\n');
}

// --help in Czech lists the same options, each on a line of its own that fits the terminal, and says
// nothing in English but the options' names.
TEST(Options, HelpInCzechListsEveryOptionAndFits) {
    // The English text has to be taken first, because HelpText answers in the language in force
    // when it is called.
    const std::string english = HelpText();
    const testsupport::InLanguage czech(texts::Language::Czech);
    const std::string help = HelpText();
    EXPECT_NE(help, english);
    EXPECT_EQ(help.rfind("Pouziti: vrtulnik [VOLBA]...\n", 0), 0u) << help;
    for (const OptionName& option : OptionNames()) {
        // Only the name is looked for, since the value after it is translated: the list below
        // expects "--verify BEH".
        const std::string start = "\n  " + std::string(option.Name);
        EXPECT_NE(help.find(start), std::string::npos) << option.Name;
    }
    for (const std::string_view name : {"Ovladani:", "Soubory:", "Navratove kody:", "128+N", "--verify BEH"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// A bad option's line in Czech, and --language's own value checked in the language it was asked in.
TEST(Options, ComplaintsFollowTheLanguageAndLanguageIsRead) {
    EXPECT_EQ(Parse({"--language", "cs"}).Value.Language, texts::Language::Czech);
    EXPECT_EQ(Parse({"--language=en"}).Value.Language, texts::Language::English);
    EXPECT_FALSE(Parse({}).Value.Language.has_value());
    // A language that is not known is a bad value like any other, and the complaint comes in the
    // language in force, here still English.
    EXPECT_EQ(Parse({"--language", "de"}).Error, "vrtulnik: --language: 'de' is not en or cs (see --help)");
    const std::vector<std::string_view> asked{"--bogus", "--language", "cs"};
    // LanguageAsked goes through the line by itself and is not stopped by an option that
    // ParseOptions refuses, so the complaint about --bogus can already be in Czech.
    EXPECT_EQ(LanguageAsked(asked), texts::Language::Czech);
    const std::vector<std::string_view> bad{"--language=de", "--language=en"};
    // A value that names no language is passed over and the search goes on, so "de" followed by
    // "en" gives English.
    EXPECT_EQ(LanguageAsked(bad), texts::Language::English);
    // Here --language is the last word and no value follows it, so no language was asked for.
    EXPECT_FALSE(LanguageAsked(std::vector<std::string_view>{"--script", "--language"}).has_value());
    // --language goes with --info, whose lines it does not change.
    EXPECT_TRUE(Parse({"--info", "f", "--language", "cs"}).Ok);
    // The English checks all stand above this object. From here on the same mistakes are reported
    // in Czech, with the option names and the user's own text left as they are.
    const testsupport::InLanguage czech(texts::Language::Czech);
    EXPECT_EQ(Parse({"--bogus"}).Error, "vrtulnik: neznama volba '--bogus' (viz --help)");
    EXPECT_EQ(Parse({"--frames", "x"}).Error,
              "vrtulnik: --frames: 'x' neni cele cislo od 1 do 18446744073709551615 (viz --help)");
    EXPECT_EQ(Parse({"--headless", "--scale", "2"}).Error, "vrtulnik: --scale je pro okno; --headless zadne nema (viz --help)");
}

TEST(Options, HelpStartsEveryOptionsTextInOneColumn) {
    // Between the heading and the blank line: "  --name VALUE   text", or a name too long for that on its own
    // line with its text on the next one.
    const std::string help = HelpText();
    const std::string heading = "VALUE):\n";
    const std::size_t from = help.find(heading);
    // An assertion, because the start below is computed from this position and would be
    // meaningless if the heading had not been found.
    ASSERT_NE(from, std::string::npos);
    const std::size_t start = from + heading.size();
    // Takes the text from the end of the heading up to the first blank line, so the controls and
    // files that follow are not counted as options.
    std::istringstream lines(help.substr(start, help.find("\n\n", start) - start));
    // Counted from 0. Two spaces of indent and a gap of at least two leave 18 characters for the
    // name with its value.
    constexpr std::size_t Column = 22;
    int options = 0;
    bool textDue = false;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        // The line before was a name on its own, so this one has to be its text, indented to the
        // same column. It is no option and is not counted.
        if (textDue) {
            EXPECT_EQ(line.find_first_not_of(' '), Column);
            textDue = false;
            continue;
        }
        ASSERT_EQ(line.rfind("  -", 0), 0u);
        ++options;
        // The search starts at 2 to step over the indent. A single space parts a name from its
        // value, so only two in a row mark the gap before the text; without them the name stands
        // alone.
        if (line.find("  ", 2) == std::string::npos) {
            // A name may stand alone only when it does not fit: a line of 20 characters plus the
            // gap of two is exactly 22 and has to keep its text, while one of 21 may not.
            EXPECT_GT(line.size() + 2, Column) << "a short name keeps its text on its line";
            textDue = true;
            continue;
        }
        // Guards the two reads below, which index the line at the column and just before it.
        ASSERT_GT(line.size(), Column);
        EXPECT_EQ(line[Column - 1], ' ');
        EXPECT_NE(line[Column], ' ');
    }
    // A name as the last line would leave its text missing, and the loop alone would not notice.
    EXPECT_FALSE(textDue);
    // One entry for each row of the table, and nothing else between the heading and the controls.
    EXPECT_EQ(options, static_cast<int>(OptionNames().size()));
}

// Each key of the window's settings that the command line sets has its option, in --help, and only in a
// run with a window.
TEST(Options, EveryOptionTheSettingsTableNamesIsAnOption) {
    const std::string help = HelpText();
    for (std::size_t i = 0; i < platform::SettingCount; ++i) {
        const SettingKey& key = SettingKeys[i];
        // A setting that has no option on the command line has an empty name here and is passed
        // over.
        if (key.Option.Name.empty()) continue;
        SCOPED_TRACE(key.Option.Name);
        std::vector<std::string_view> args{key.Option.Name};
        const std::string number = std::to_string(key.Max);
        // A number needs a value and gets the largest one allowed; the other kinds are flags and
        // stand alone.
        if (key.Kind == SettingKind::Number) args.push_back(number);
        const OptionsResult r = Parse(args);
        ASSERT_TRUE(r.Ok) << r.Error;
        // A flag turns its default round: one that is off by default becomes 1 - 0 = 1, and
        // --no-pause-when-away, whose setting is on by default, gives 1 - 1 = 0.
        EXPECT_EQ(ValueOf(key, r.Value.Window), key.Kind == SettingKind::Number ? key.Max : 1 - DefaultOf(key));
        for (std::size_t j = 0; j < platform::SettingCount; ++j) {
            // The given marks use the same index as the settings table. Exactly the one for this
            // key may be set and every other setting has to keep its default, so an option wired
            // to the wrong row shows up here.
            EXPECT_EQ(r.Value.WindowGiven[j], i == j);
            if (j != i) {
                EXPECT_EQ(ValueOf(SettingKeys[j], r.Value.Window), DefaultOf(SettingKeys[j]));
            }
        }
        std::string left = "  " + std::string(key.Option.Name);
        if (!key.Option.Value.empty()) left += " " + std::string(key.Option.Value);
        // A name too long for the column has its text on the next line.
        EXPECT_TRUE(help.find("\n" + left + " ") != std::string::npos ||
                    help.find("\n" + left + "\n") != std::string::npos)
            << help;
        EXPECT_NE(help.find(std::string(key.Option.Help) + "\n"), std::string::npos);
        // The same valid arguments are used again with one more, so the refusal can only come from
        // --headless.
        args.push_back("--headless");
        EXPECT_EQ(Parse(args).Error,
                  "vrtulnik: " + std::string(key.Option.Name) + " is for the window; --headless has none (see --help)");
        if (key.Kind == SettingKind::Number) {
            // The lower bound belongs to the option and the upper one to the setting. For the
            // mouse speed the bound of 10 gives 9, the nearest value that has to be refused.
            const std::string below = std::to_string(key.Option.Min - 1);
            EXPECT_EQ(Parse({key.Option.Name, below}).Error,
                      "vrtulnik: " + std::string(key.Option.Name) + ": '" + below + "' is not a whole number from " +
                          std::to_string(key.Option.Min) + " to " + std::to_string(key.Max) + " (see --help)");
        }
    }
}

TEST(Options, VersionNamesTheProgramAndItsVersion) {
    const std::string version = VersionText();
    // The macro is a string literal that the compiler joins to its neighbours, so the first line
    // has to be exactly the name, a space and the version.
    EXPECT_EQ(version.rfind("vrtulnik " VRTULNIK_VERSION "\n", 0), 0u) << version;
    EXPECT_EQ(version.back(), '\n');
}

}  // namespace
}  // namespace run

namespace run {
namespace {

// --scores takes the options that choose its table or what is done with it; only a playback of an entry
// takes those of a game, as --script does.
TEST(Options, TheScoresOptionsAndWhatGoesWithThem) {
    struct Case {
        std::vector<std::string_view> Args;
        std::string_view Error;  // empty: accepted
    };
    // --play lets the window's options in, so --scale passes with it and is refused without it,
    // while --script and --seed are refused even then. --site depends on --export, which depends
    // on --scores. The entry runs from 1 to 10, and a date after --daily is taken only together
    // with --scores.
    const Case cases[] = {
        {{"--scores"}, ""},
        {{"--scores", "--adapter", "ega", "--language", "cs"}, ""},
        {{"--scores", "--export", "out", "--site", "build-web/site"}, ""},
        {{"--scores", "--play", "3", "--scale", "2", "--fullscreen"}, ""},
        {{"--scores", "--play", "10"}, ""},
        {{"--scores", "--daily"}, ""},
        {{"--scores", "--daily", "2026-12-30", "--play", "1"}, ""},
        {{"--daily", "2026-12-30"}, "vrtulnik: --daily takes a date only with --scores (see --help)"},
        {{"--scores", "--play", "0"}, "vrtulnik: --play: '0' is not a whole number from 1 to 10 (see --help)"},
        {{"--scores", "--play", "11"}, "vrtulnik: --play: '11' is not a whole number from 1 to 10 (see --help)"},
        {{"--play", "1"}, "vrtulnik: --play needs --scores (see --help)"},
        {{"--export", "out"}, "vrtulnik: --export needs --scores (see --help)"},
        {{"--site", "s"}, "vrtulnik: --site needs --export (see --help)"},
        {{"--scores", "--site", "s"}, "vrtulnik: --site needs --export (see --help)"},
        {{"--scores", "--play", "1", "--export", "out"}, "vrtulnik: --play does not go with --export (see --help)"},
        {{"--scores", "--play", "1", "--script", "s.txt"}, "vrtulnik: --script does not go with --scores (see --help)"},
        {{"--seed", "4", "--scores", "--play", "1"}, "vrtulnik: --seed does not go with --scores (see --help)"},
        {{"--scores", "--scale", "2"},
         "vrtulnik: --scale does not go with --scores, which starts no game without --play (see --help)"},
        {{"--trace", "t", "--scores"},
         "vrtulnik: --trace does not go with --scores, which starts no game without --play (see --help)"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string_view arg : c.Args) line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        const OptionsResult r = Parse(c.Args);
        // Success and an empty message have to go together: an accepted line may not leave a
        // message, and a refused one may not lack it.
        EXPECT_EQ(r.Ok, c.Error.empty());
        EXPECT_EQ(r.Error, c.Error);
    }
    const OptionsResult r = Parse({"--scores", "--export", "out", "--site", "s", "--adapter", "ega"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.Value.Scores);
    EXPECT_EQ(r.Value.ExportPath, "out");
    EXPECT_EQ(r.Value.SitePath, "s");
    EXPECT_EQ(Parse({"--scores", "--play", "7"}).Value.PlayEntry, 7u);
    const OptionsResult day = Parse({"--scores", "--daily", "2026-12-30", "--adapter", "ega"});
    ASSERT_TRUE(day.Ok) << day.Error;
    EXPECT_TRUE(day.Value.Daily);
    EXPECT_EQ(day.Value.DailyDate, "2026-12-30");
    // The date is optional, and the word after --daily is not mistaken for one when it is the next
    // option.
    EXPECT_FALSE(Parse({"--scores", "--daily", "--adapter", "ega"}).Value.DailyDate);
}

}  // namespace
}  // namespace run
