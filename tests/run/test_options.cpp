/*
 * Checks how the command line is turned into Options and what the help and version texts contain.
 * Each parsing test hands a list of arguments to ParseOptions through Parse and gets back an
 * OptionsResult: Ok with the options in Value, or not Ok with a message in Error. The good lines
 * cover the defaults, both spellings of a value and the limits of the ranges; the bad ones pin the
 * message down to the letter. No test starts the program or opens a file named in an option, and
 * they share no state, so they can run in any order.
 */
#include "run/options.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace run {
namespace {

using namespace platform;

// Taking a vector lets each test write its arguments as a plain braced list, without a program
// name in front.
OptionsResult Parse(const std::vector<std::string_view>& args) {
    return ParseOptions(args);
}

TEST(Options, NoArgumentsIsTheGameAsItAlwaysWas) {
    const OptionsResult r = Parse({});
    ASSERT_TRUE(r.Ok) << r.Error;
    const Options& o = r.Value;
    EXPECT_EQ(o.Adapter, Adapter::Vga);
    // Adapter alone cannot tell a default from a choice, since VGA is both. AdapterGiven keeps the
    // two apart.
    EXPECT_FALSE(o.AdapterGiven);
    EXPECT_FALSE(o.Headless);
    EXPECT_FALSE(o.ScriptPath || o.Seed || o.Frames || o.TracePath || o.ScreenshotPath || o.RecordPath || o.VerifyPath);
    EXPECT_TRUE(o.Shots.empty());
    // The option accepts only 1 to 16, so 0 cannot be typed and stands for no scale given.
    EXPECT_EQ(o.Scale, 0);
    EXPECT_FALSE(o.Fullscreen || o.Capture || o.Help || o.Version);
}

TEST(Options, EveryOptionInBothSpellings) {
    // Values are given both as the next argument and after an equals sign. The numbers include the
    // upper limits: 4294967295 is the largest 32-bit value, and 16 the largest scale.
    const OptionsResult r = Parse({"--headless", "--adapter", "ega", "--script", "game.txt", "--seed=4294967295",
                                   "--frames", "1", "--trace=t.jsonl", "--screenshot", "end.png", "--shot", "5:a.png",
                                   "--shot=4294967295:b:c.png", "--shot", "5:again.png", "--record", "-",
                                   "--verify=v.jsonl", "--scale", "16", "--fullscreen", "--capture"});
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
    // --shot may be repeated, unlike --seed or --trace, and the shots keep the order given, even
    // two for the same frame. The text is split at its first colon, so "4294967295:b:c.png" names
    // the file "b:c.png".
    const std::vector<std::pair<std::uint32_t, std::string>> shots{
        {5, "a.png"}, {4294967295u, "b:c.png"}, {5, "again.png"}};
    EXPECT_EQ(o.Shots, shots);
    // A single dash is accepted as the value of an option, though it is refused as an argument of
    // its own.
    EXPECT_EQ(o.RecordPath, "-");
    EXPECT_EQ(o.VerifyPath, "v.jsonl");
    EXPECT_EQ(o.Scale, 16);
    EXPECT_TRUE(o.Fullscreen);
    EXPECT_TRUE(o.Capture);
    EXPECT_FALSE(o.Help || o.Version);
}

TEST(Options, SmallestValuesAndGivenVga) {
    const OptionsResult r = Parse({"--seed", "0", "--scale=1", "--adapter=vga", "--help", "--version"});
    ASSERT_TRUE(r.Ok) << r.Error;
    // A seed of 0 is a real choice: an optional without a value would not compare equal to 0.
    EXPECT_EQ(r.Value.Seed, 0u);
    EXPECT_EQ(r.Value.Scale, 1);
    EXPECT_EQ(r.Value.Adapter, Adapter::Vga);
    EXPECT_TRUE(r.Value.AdapterGiven);
    // Asking for help and version together is no error for the parser; both are simply set.
    EXPECT_TRUE(r.Value.Help);
    EXPECT_TRUE(r.Value.Version);
}

TEST(Options, BadCommandLinesGiveOneLineNamingTheOption) {
    // Error is compared as a whole, so a change in the wording of a message has to be made here as
    // well.
    struct Case {
        std::vector<std::string_view> Args;
        std::string_view Error;
    };
    // An argument starting with two dashes is not taken as a value, so "--script --headless" lacks
    // one, while "-1" is taken and then fails the range check. A line feed in a value is shown as
    // \x0a, which keeps the message on one line. Numbers too long for any integer type get the
    // same message as those just out of range. Only the first fault is reported: with "--bogus"
    // between two seeds, the second seed is not mentioned.
    const Case cases[] = {
        {{"--foo"}, "vrtulnik: unknown option '--foo' (see --help)"},
        {{"--foo=1"}, "vrtulnik: unknown option '--foo' (see --help)"},
        {{"-h"}, "vrtulnik: unknown option '-h' (see --help)"},
        {{"--"}, "vrtulnik: unknown option '--' (see --help)"},
        {{"--Seed", "1"}, "vrtulnik: unknown option '--Seed' (see --help)"},
        {{"game.txt"}, "vrtulnik: unexpected argument 'game.txt'; every option starts with -- (see --help)"},
        {{"--headless", "-"}, "vrtulnik: unexpected argument '-'; every option starts with -- (see --help)"},
        {{"--seed"}, "vrtulnik: --seed needs a value (see --help)"},
        {{"--frames"}, "vrtulnik: --frames needs a value (see --help)"},
        {{"--seed="}, "vrtulnik: --seed needs a value (see --help)"},
        {{"--trace", ""}, "vrtulnik: --trace needs a value (see --help)"},
        {{"--script", "--headless"}, "vrtulnik: --script needs a value (see --help)"},
        {{"--seed", "-1"}, "vrtulnik: --seed: '-1' is not a whole number from 0 to 4294967295 (see --help)"},
        {{"--seed", "4294967296"},
         "vrtulnik: --seed: '4294967296' is not a whole number from 0 to 4294967295 (see --help)"},
        {{"--seed= 5"}, "vrtulnik: --seed: ' 5' is not a whole number from 0 to 4294967295 (see --help)"},
        {{"--seed", "0x10"}, "vrtulnik: --seed: '0x10' is not a whole number from 0 to 4294967295 (see --help)"},
        {{"--seed", "5\n"}, "vrtulnik: --seed: '5\\x0a' is not a whole number from 0 to 4294967295 (see --help)"},
        {{"--frames", "0"}, "vrtulnik: --frames: '0' is not a whole number from 1 to 4294967295 (see --help)"},
        {{"--frames", "x"}, "vrtulnik: --frames: 'x' is not a whole number from 1 to 4294967295 (see --help)"},
        {{"--frames=99999999999999999999999"},
         "vrtulnik: --frames: '99999999999999999999999' is not a whole number from 1 to 4294967295 (see --help)"},
        {{"--scale", "0"}, "vrtulnik: --scale: '0' is not a whole number from 1 to 16 (see --help)"},
        {{"--scale", "17"}, "vrtulnik: --scale: '17' is not a whole number from 1 to 16 (see --help)"},
        {{"--shot", "5"}, "vrtulnik: --shot: '5' is not N:FILE with N a frame from 1 to 4294967295 (see --help)"},
        {{"--shot", "5:"}, "vrtulnik: --shot: '5:' is not N:FILE with N a frame from 1 to 4294967295 (see --help)"},
        {{"--shot", ":a.png"},
         "vrtulnik: --shot: ':a.png' is not N:FILE with N a frame from 1 to 4294967295 (see --help)"},
        {{"--shot", "0:a.png"},
         "vrtulnik: --shot: '0:a.png' is not N:FILE with N a frame from 1 to 4294967295 (see --help)"},
        {{"--shot", "4294967296:a.png"},
         "vrtulnik: --shot: '4294967296:a.png' is not N:FILE with N a frame from 1 to 4294967295 (see --help)"},
        {{"--adapter", "cga"}, "vrtulnik: --adapter: 'cga' is not vga or ega (see --help)"},
        {{"--adapter", "VGA"}, "vrtulnik: --adapter: 'VGA' is not vga or ega (see --help)"},
        {{"--headless=yes"}, "vrtulnik: --headless takes no value (see --help)"},
        {{"--help="}, "vrtulnik: --help takes no value (see --help)"},
        {{"--seed", "1", "--seed", "1"}, "vrtulnik: --seed given twice (see --help)"},
        {{"--trace", "a", "--headless", "--trace=b"}, "vrtulnik: --trace given twice (see --help)"},
        {{"--adapter", "vga", "--adapter", "ega"}, "vrtulnik: --adapter given twice (see --help)"},
        {{"--seed", "1", "--bogus", "--seed", "x"}, "vrtulnik: unknown option '--bogus' (see --help)"},
    };
    for (const Case& c : cases) {
        // The arguments are joined into one line only to show in a failure which case it was.
        std::string joined;
        for (const std::string_view a : c.Args) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        const OptionsResult r = Parse(c.Args);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, c.Error);
    }
}

TEST(Options, HelpDocumentsEveryOptionControlAndExitCode) {
    const std::string help = HelpText();
    // Options that take a value are looked for together with its placeholder, so the help must
    // show the form of the value too. The rest are keys and the exit code for signals.
    for (const std::string_view name : {"--adapter vga|ega", "--headless", "--script FILE", "--seed N", "--frames N",
                                        "--trace FILE", "--screenshot FILE", "--shot N:FILE", "--record FILE",
                                        "--verify TRACE", "--scale N", "--fullscreen", "--capture", "--help",
                                        "--version", "Esc", "a, A", "z, Z", "F11", "128+N"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    std::istringstream lines(help);
    // getline drops the line feed, so 79 is the limit for the visible characters of a line. A
    // longer one could wrap on a terminal of 80 columns.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(help.back(), '\n');
}

TEST(Options, VersionNamesTheProgramAndItsVersion) {
    const std::string version = VersionText();
    // The literals and the macro join into one string while compiling. Searching backwards from
    // position 0 can match only at the start, so this checks that the text begins with exactly
    // this line; more may follow it.
    EXPECT_EQ(version.rfind("vrtulnik " VRTULNIK_VERSION "\n", 0), 0u) << version;
    EXPECT_EQ(version.back(), '\n');
}

}  // namespace
}  // namespace run
