// SPDX-License-Identifier: MIT
#include "run/options/settings.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "system/files.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using Names = std::vector<std::string>;
using Variables = std::map<std::string, std::string>;

// An environment of exactly these variables.
sys::Environment Only(const Variables& variables) {
    return [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

Options Parsed(const std::vector<std::string_view>& args) {
    const OptionsResult r = ParseOptions(args);
    EXPECT_TRUE(r.Ok) << r.Error;
    return r.Value;
}

std::string Describe(const Settings& s) {
    return "scale " + std::to_string(s.Scale) + (s.Fullscreen ? " fullscreen" : "") + (s.Capture ? " capture" : "") +
           (s.PauseWhenAway ? " pause" : "");
}

constexpr Settings Defaults{};

TEST(Settings, DefaultsAreTheWindowAsItAlwaysWas) {
    EXPECT_EQ(Defaults.Scale, 0);
    EXPECT_FALSE(Defaults.Fullscreen);
    EXPECT_FALSE(Defaults.Capture);
    EXPECT_TRUE(Defaults.PauseWhenAway);
}

TEST(Settings, ParsingTable) {
    const std::string b = "vrtulnik: /c/settings:";
    struct Case {
        std::string Text;
        Settings Expected;
        bool Keep;
        std::string Warning;
    };
    const Case cases[] = {
        // Good files.
        {"", Defaults, false, ""},
        {"scale = 3\nfullscreen = yes\ncapture = yes\npause-when-away = no\n", {3, true, true, false}, false, ""},
        {"scale=0\nfullscreen=true\ncapture=false\npause-when-away=true", {0, true, false, true}, false, ""},
        {"  scale\t=\t16   # as large as it goes\n", {16, false, false, true}, false, ""},
        {"# only comments\n\n   \n\t\n#scale = 5\n", Defaults, false, ""},
        {"fullscreen = yes\r\ncapture = yes\r\n", {0, true, true, true}, false, ""},
        {"scale = 2 # a comment with = in it\n", {2, false, false, true}, false, ""},
        {"pause-when-away = no\npause-when-away-x = 1\n", {0, false, false, false}, false,
         b + "2: unknown setting 'pause-when-away-x'; it is ignored"},
        // Keys of the game are no settings: warned about and ignored, the rest is used.
        {"seed = 42\nfullscreen = yes\nadapter = ega\n", {0, true, false, true}, false,
         b + "1: unknown setting 'seed'; it is ignored"},
        {"\n\nframes = 9\n", Defaults, false, b + "3: unknown setting 'frames'; it is ignored"},
        // Broken files: the defaults, the file kept as it is.
        {"scale = 17\n", Defaults, true, b + "1: scale: '17' is not a whole number from 0 to 16; the defaults are used"},
        {"scale = -1\n", Defaults, true, b + "1: scale: '-1' is not a whole number from 0 to 16; the defaults are used"},
        {"scale =\n", Defaults, true, b + "1: scale: '' is not a whole number from 0 to 16; the defaults are used"},
        {"scale = 2x\n", Defaults, true, b + "1: scale: '2x' is not a whole number from 0 to 16; the defaults are used"},
        {"fullscreen = Yes\n", Defaults, true, b + "1: fullscreen: 'Yes' is not yes or no; the defaults are used"},
        {"capture = 1\n", Defaults, true, b + "1: capture: '1' is not yes or no; the defaults are used"},
        {"fullscreen yes\n", Defaults, true, b + "1: 'fullscreen yes' is not \"key = value\"; the defaults are used"},
        {"= yes\n", Defaults, true, b + "1: '= yes' is not \"key = value\"; the defaults are used"},
        {"scale = 2\nscale = 3\n", Defaults, true, b + "2: scale is set twice; the defaults are used"},
        // A good line before a bad one does not survive it.
        {"fullscreen = yes\n# fine so far\nscale = 99\n", Defaults, true,
         b + "3: scale: '99' is not a whole number from 0 to 16; the defaults are used"},
        // A fault outweighs an unknown key, before it or after it.
        {"colour = red\nscale = x\n", Defaults, true,
         b + "2: scale: 'x' is not a whole number from 0 to 16; the defaults are used"},
        {"scale = x\ncolour = red\n", Defaults, true,
         b + "1: scale: 'x' is not a whole number from 0 to 16; the defaults are used"},
        // What is not text is shown escaped, so the warning stays one line.
        {std::string("\x01\x1b[2J\0", 6) + "\n", Defaults, true,
         b + "1: '\\x01\\x1b[2J\\x00' is not \"key = value\"; the defaults are used"},
        {"scale = 1\n\x7f\xff = 3\n", {1, false, false, true}, false,
         b + "2: unknown setting '\\x7f\\xff'; it is ignored"},
        // A byte-order mark, as some editors write at the start of a UTF-8 file, is no part of the first key.
        {"\xEF\xBB\xBFscale = 2\nfullscreen = yes\n", {2, true, false, true}, false, ""},
        {"\xEF\xBB\xBF\r\ncapture = yes\r\n", {0, false, true, true}, false, ""},
        {"\xEF\xBB\xBF", Defaults, false, ""},
        {"\xEF\xBB\xBF# mine\nscale = 1\n", {1, false, false, true}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const SettingsFile file = ParseSettings("/c/settings", c.Text);
        EXPECT_EQ(file.Values, c.Expected) << Describe(file.Values);
        EXPECT_EQ(file.Keep, c.Keep);
        EXPECT_EQ(file.Warning, c.Warning);
        EXPECT_EQ(file.Path, "/c/settings");
        EXPECT_EQ(file.Text, c.Text);
    }
}

// Values other than the defaults for key: a number's both ends of its range, a yes-or-no's other value.
std::vector<int> OtherValues(const platform::SettingKey& key) {
    std::vector<int> values;
    for (const int value : {key.Min, key.Max, platform::DefaultOf(key) == 0 ? 1 : 0})
        if (value != platform::DefaultOf(key) && (key.Kind == platform::SettingKind::Number || value <= 1))
            values.push_back(value);
    return values;
}

bool KeptInFile(const platform::SettingKey& key) {
    return (key.Kept & platform::KeptInFile) != 0;
}

TEST(Settings, EveryKeyOfTheFileRoundTripsThroughIt) {
    for (const platform::SettingKey& key : platform::SettingKeys) {
        if (!KeptInFile(key)) continue;
        for (const int value : OtherValues(key)) {
            SCOPED_TRACE(std::string(key.Name) + " " + std::to_string(value));
            Settings values;
            platform::SetValue(key, values, value);
            const std::string text = SettingsText("", values);
            const std::string line =
                std::string(key.Name) + " = " +
                (key.Kind == platform::SettingKind::Number ? std::to_string(value) : value != 0 ? "yes" : "no") + "\n";
            EXPECT_NE(text.find(line), std::string::npos) << text;
            const SettingsFile back = ParseSettings("p", text);
            EXPECT_EQ(back.Values, values) << Describe(back.Values);
            EXPECT_EQ(back.Warning, "");
            // Written over a file that said otherwise, on its own line.
            EXPECT_EQ(ParseSettings("p", SettingsText(std::string(key.Name) + " = 1\n", values)).Values, values);
        }
    }
}

TEST(Settings, AKeyTheFileDoesNotKeepIsUnknownToIt) {
    for (const platform::SettingKey& key : platform::SettingKeys) {
        if (KeptInFile(key)) continue;
        SCOPED_TRACE(key.Name);
        Settings values;
        platform::SetValue(key, values, OtherValues(key).front());
        EXPECT_EQ(SettingsText("", values).find(key.Name), std::string::npos);
        const SettingsFile file = ParseSettings("/c/settings", std::string(key.Name) + " = yes\n");
        EXPECT_EQ(file.Values, Defaults);
        EXPECT_EQ(file.Warning,
                  "vrtulnik: /c/settings:1: unknown setting '" + std::string(key.Name) + "'; it is ignored");
        // Nor does the window's change of it reach the file.
        testsupport::TempDir dir;
        SettingsKeeper keeper(ReadSettings(dir / "settings"), Defaults);
        std::string error;
        ASSERT_TRUE(keeper.Changed(values, error)) << error;
        EXPECT_FALSE(std::filesystem::exists(dir / "settings"));
    }
}

// Each key's option wins over the file, which the window's run never writes it into.
TEST(Settings, EveryOptionOfAKeyWinsOverTheFileAndStaysOutOfIt) {
    for (std::size_t i = 0; i < platform::SettingCount; ++i) {
        const platform::SettingKey& key = platform::SettingKeys[i];
        if (key.Option.Name.empty()) continue;
        SCOPED_TRACE(key.Option.Name);
        const int value = key.Kind == platform::SettingKind::Number ? key.Max : 1 - platform::DefaultOf(key);
        const std::string given = std::string(key.Option.Name) +
                                  (key.Kind == platform::SettingKind::Number ? "=" + std::to_string(value) : "");
        const Options options = Parsed({given});
        EXPECT_TRUE(options.WindowGiven[i]);
        Settings file;
        if (key.Kind == platform::SettingKind::Number) platform::SetValue(key, file, key.Option.Min);
        const Settings merged = WithCommandLine(file, options);
        EXPECT_EQ(platform::ValueOf(key, merged), value);
        // The file's other keys stay as it says.
        EXPECT_EQ(WithCommandLine(file, Parsed({})), file);

        testsupport::TempDir dir;
        const std::string path = dir / "settings";
        testsupport::WriteFile(path, "# mine\n");
        SettingsKeeper keeper(ReadSettings(path), merged);
        std::string error;
        ASSERT_TRUE(keeper.Changed(merged, error)) << error;
        EXPECT_EQ(testsupport::ReadWholeFile(path), "# mine\n");
    }
}

TEST(Settings, ReadingAFileThatIsNotThereIsTheDefaultsWithoutAWord) {
    testsupport::TempDir dir;
    const SettingsFile file = ReadSettings(dir / "none/settings");
    EXPECT_EQ(file.Values, Defaults);
    EXPECT_FALSE(file.Keep);
    EXPECT_EQ(file.Warning, "");
    EXPECT_EQ(file.Text, "");
}

TEST(Settings, ReadingWhatIsNoSettingsFileWarnsOnceAndKeepsIt) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    testsupport::WriteFile(dir / "large", std::string(64 * 1024 + 1, '#'));
    testsupport::WriteFile(dir / "file", "x");
    const struct {
        std::string Path;
        std::string Warning;
    } cases[] = {
        {dir / "folder", "vrtulnik: " + dir / "folder" + ": is not a regular file; the defaults are used"},
        // A pipe with no writer would wait for ever if it were opened for a blocking read.
        {dir / "pipe", "vrtulnik: " + dir / "pipe" + ": is not a regular file; the defaults are used"},
        {dir / "large", "vrtulnik: " + dir / "large" + ": is larger than a settings file can be; the defaults are used"},
        {dir / "file/settings",
         "vrtulnik: " + dir / "file/settings" + ": cannot read: Not a directory; the defaults are used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const SettingsFile file = ReadSettings(c.Path);
        EXPECT_EQ(file.Values, Defaults);
        EXPECT_TRUE(file.Keep);
        EXPECT_EQ(file.Warning, c.Warning);
    }
    // Exactly the largest size still is a settings file.
    testsupport::WriteFile(dir / "large", std::string(64 * 1024 - 11, '#') + "\nscale = 4\n");
    const SettingsFile large = ReadSettings(dir / "large");
    EXPECT_EQ(large.Warning, "");
    EXPECT_EQ(large.Values.Scale, 4);
}

TEST(Settings, AnUnreadableFileIsAWarning) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "settings", "scale = 2\n");
    ASSERT_EQ(::chmod((dir / "settings").c_str(), 0), 0);
    const SettingsFile file = ReadSettings(dir / "settings");
    EXPECT_EQ(file.Values, Defaults);
    EXPECT_TRUE(file.Keep);
    EXPECT_EQ(file.Warning,
              "vrtulnik: " + dir / "settings" + ": cannot read: Permission denied; the defaults are used");
}

TEST(Settings, WrittenFilesReadBackAsTheyWereWritten) {
    testsupport::TempDir dir;
    const std::string path = dir / "config/vrtulnik/settings";
    const Settings cases[] = {Defaults, {1, true, false, true}, {16, false, true, false}, {0, true, true, false},
                              {7, false, false, true}};
    for (const Settings& values : cases) {
        SCOPED_TRACE(Describe(values));
        const std::string text = SettingsText("", values);
        std::string error;
        ASSERT_TRUE(WriteSettings(path, text, error)) << error;
        const SettingsFile back = ReadSettings(path);
        EXPECT_EQ(back.Values, values) << Describe(back.Values);
        EXPECT_EQ(back.Warning, "");
        EXPECT_FALSE(back.Keep);
        EXPECT_EQ(back.Text, text);
    }
    // Every key in a new file, explained, and nothing else left beside it.
    EXPECT_EQ(SettingsText("", {2, true, false, true}),
              "# vrtulnik: the window's settings that stay from one game to the next.\n"
              "# The window writes a value here when the player changes it; the command line's options win.\n"
              "# scale: 0 (the largest that fits the desktop) or 1 to 16; the others: yes or no.\n"
              "scale = 2\n"
              "fullscreen = yes\n"
              "capture = no\n"
              "pause-when-away = yes\n"
              "osd = no\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "config/vrtulnik"))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, Names{"settings"});
}

TEST(Settings, ANewVersionKeepsThePlayersLines) {
    struct Case {
        std::string Previous;
        Settings Values;
        std::string Expected;
    };
    const Case cases[] = {
        {"# mine\nscale=3 # big\n\nunknown = 1\r\ncapture = no\r\n", {5, true, true, true},
         "# mine\nscale = 5 # big\n\nunknown = 1\r\ncapture = yes\r\nfullscreen = yes\npause-when-away = yes\nosd = no\n"},
        {"fullscreen = yes", {0, false, false, false},
         "fullscreen = no\nscale = 0\ncapture = no\npause-when-away = no\nosd = no\n"},
        // A second line of one key would make the file broken; the first one says the value.
        {"scale = 1\nscale = 2\n", {3, false, false, true},
         "scale = 3\nfullscreen = no\ncapture = no\npause-when-away = yes\nosd = no\n"},
        // Blank lines alone are an empty file.
        {"\n \n\r\n", {4, false, false, true},
         "# vrtulnik: the window's settings that stay from one game to the next.\n"
         "# The window writes a value here when the player changes it; the command line's options win.\n"
         "# scale: 0 (the largest that fits the desktop) or 1 to 16; the others: yes or no.\n"
         "scale = 4\nfullscreen = no\ncapture = no\npause-when-away = yes\nosd = no\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Previous);
        const std::string text = SettingsText(c.Previous, c.Values);
        EXPECT_EQ(text, c.Expected);
        const SettingsFile back = ParseSettings("p", text);
        EXPECT_EQ(back.Values, c.Values) << Describe(back.Values);
        EXPECT_FALSE(back.Keep);
    }
}

TEST(Settings, TheFolderIsMadePrivateAndALinkStaysALink) {
    testsupport::TempDir dir;
    const std::string path = dir / "home/.config/vrtulnik/settings";
    std::string error;
    ASSERT_TRUE(WriteSettings(path, "scale = 2\n", error)) << error;
    for (const std::string& folder : {dir / "home", dir / "home/.config", dir / "home/.config/vrtulnik"}) {
        SCOPED_TRACE(folder);
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // A folder that is there keeps its mode.
    ASSERT_EQ(::chmod((dir / "home").c_str(), 0755), 0);
    ASSERT_TRUE(WriteSettings(path, "scale = 3\n", error)) << error;
    struct stat home {};
    ASSERT_EQ(::stat((dir / "home").c_str(), &home), 0);
    EXPECT_EQ(home.st_mode & 0777, 0755u);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "scale = 3\n");

    // A settings file kept elsewhere under a link (as a player's collection of dotfiles has it).
    testsupport::WriteFile(dir / "dotfiles", "scale = 1\n");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "dotfiles").c_str(), path.c_str()), 0);
    ASSERT_TRUE(WriteSettings(path, "scale = 4\n", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "dotfiles"), "scale = 4\n");
}

TEST(Settings, AFailedWriteSaysWhereAndLeavesNothing) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "blocker", "a file where a folder should be");
    std::string error;
    EXPECT_FALSE(WriteSettings(dir / "blocker/vrtulnik/settings", "scale = 2\n", error));
    EXPECT_EQ(error, dir / "blocker/vrtulnik" + ": cannot create: Not a directory");
    std::filesystem::create_directory(dir / "settings");
    EXPECT_FALSE(WriteSettings(dir / "settings", "scale = 2\n", error));
    EXPECT_EQ(error, dir / "settings" + ": is a directory");
    EXPECT_EQ(dir.Names(), (Names{"blocker", "settings"}));
}

TEST(Settings, WhereTheFileIs) {
    struct Case {
        Variables Env;
        std::optional<std::string> Config;
    };
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/h"}}, "/x/cfg"},
        {{{"XDG_CONFIG_HOME", "/x/cfg//"}}, "/x/cfg"},
        {{{"XDG_CONFIG_HOME", "/"}}, "/"},
        // A relative or empty value is as none.
        {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/h"}}, "/h/.config"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, "/h/.config"},
        {{{"HOME", "/h/"}}, "/h/.config"},
        {{{"HOME", "/"}}, "/.config"},
        {{{"HOME", "h"}}, std::nullopt},
        {{{"HOME", ""}, {"XDG_CONFIG_HOME", "~/.config"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.Env) described += name + "=" + value + " ";
        SCOPED_TRACE(described);
        EXPECT_EQ(sys::ConfigHome(Only(c.Env)), c.Config);
        const std::optional<std::string> path = SettingsPath(Only(c.Env));
        if (!c.Config) {
            EXPECT_FALSE(path.has_value());
        } else {
            EXPECT_EQ(path, (*c.Config == "/" ? "" : *c.Config) + "/vrtulnik/settings");
        }
    }
}

TEST(Settings, OnlyThePlayersOwnWindowKeepsThem) {
    const struct {
        std::vector<std::string_view> Args;
        bool Keeps;
    } cases[] = {
        {{}, true},
        {{"--scale", "2", "--fullscreen", "--seed", "5", "--trace", "t"}, true},
        {{"--headless"}, false},
        {{"--script", "game.txt"}, false},
        {{"--headless", "--script", "game.txt"}, false},
        {{"--no-config"}, false},
        {{"--no-config", "--fullscreen"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.size());
        EXPECT_EQ(KeepsSettings(Parsed(c.Args)), c.Keeps);
    }
}

TEST(Settings, TheCommandLineWins) {
    const Settings file{3, true, false, true};
    const struct {
        std::vector<std::string_view> Args;
        Settings Expected;
    } cases[] = {
        {{}, file},
        {{"--scale", "2"}, {2, true, false, true}},
        {{"--capture"}, {3, true, true, true}},
        {{"--no-pause-when-away"}, {3, true, false, false}},
        {{"--fullscreen", "--scale=16", "--capture", "--no-pause-when-away"}, {16, true, true, false}},
        // What the command line says of the game is none of the window's.
        {{"--seed", "4", "--adapter", "ega"}, file},
        // The keys the file does not keep come from the command line alone.
        {{"--mouse-speed", "50", "--hold-clicks"}, {3, true, false, true, true, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.size());
        EXPECT_EQ(WithCommandLine(file, Parsed(c.Args)), c.Expected) << Describe(WithCommandLine(file, Parsed(c.Args)));
    }
    // Without a file, the command line alone.
    EXPECT_EQ(WithCommandLine(Defaults, Parsed({"--fullscreen"})), (Settings{0, true, false, true}));
}

TEST(Settings, AWindowStartsFromTheFileOnlyWhenItKeepsSettings) {
    testsupport::TempDir dir;
    const Variables env{{"XDG_CONFIG_HOME", dir.Path()}, {"HOME", "/nonexistent"}};
    std::filesystem::create_directory(dir / "vrtulnik");
    testsupport::WriteFile(dir / "vrtulnik/settings", "scale = 3\nfullscreen = yes\n");

    WindowStart start = StartWindow(Parsed({"--capture"}), Only(env));
    EXPECT_EQ(start.Values, (Settings{3, true, true, true})) << Describe(start.Values);
    EXPECT_EQ(start.Warning, "");
    ASSERT_TRUE(start.Keeper.has_value());
    EXPECT_EQ(start.Keeper->File().Path, dir / "vrtulnik/settings");

    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--headless"}, {"--script", "r.txt"}, {"--no-config", "--capture"}}) {
        SCOPED_TRACE(args[0]);
        start = StartWindow(Parsed(args), Only(env));
        EXPECT_FALSE(start.Keeper.has_value());
        EXPECT_EQ(start.Values.Scale, 0);
        EXPECT_FALSE(start.Values.Fullscreen);
    }
    EXPECT_TRUE(StartWindow(Parsed({"--no-config", "--capture"}), Only(env)).Values.Capture);

    // A broken file is one warning and the defaults, with the command line as always.
    testsupport::WriteFile(dir / "vrtulnik/settings", "scale = 3\nfullscreen = maybe\n");
    start = StartWindow(Parsed({"--scale", "2"}), Only(env));
    EXPECT_EQ(start.Values, (Settings{2, false, false, true})) << Describe(start.Values);
    EXPECT_EQ(start.Warning, "vrtulnik: " + dir / "vrtulnik/settings" +
                                 ":2: fullscreen: 'maybe' is not yes or no; the defaults are used");
    // Nowhere to keep them: the defaults, no keeper, not a word.
    start = StartWindow(Parsed({}), Only({}));
    EXPECT_EQ(start.Values, Defaults);
    EXPECT_FALSE(start.Keeper.has_value());
    EXPECT_EQ(start.Warning, "");
}

TEST(Settings, TheFileGetsWhatThePlayerChangedNotWhatTheCommandLineSaid) {
    testsupport::TempDir dir;
    const std::string path = dir / "vrtulnik/settings";
    // The run started with --fullscreen and --no-pause-when-away, no file yet.
    const Settings inUse{0, true, false, false};
    SettingsKeeper keeper(ReadSettings(path), inUse);
    std::string error;

    // Nothing changed: nothing written.
    ASSERT_TRUE(keeper.Changed(inUse, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path));

    // Resized to a whole scale while in a window: only the scale goes to the file.
    ASSERT_TRUE(keeper.Changed({3, true, false, false}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{3, false, false, true}));

    // Out of fullscreen: the file said no already, so it stays as it is (it is not even written again).
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_TRUE(keeper.Changed({3, false, false, false}, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path));

    // Into fullscreen again, the capture on, pausing on: each goes in.
    ASSERT_TRUE(keeper.Changed({3, true, true, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{3, true, true, true}));
    EXPECT_EQ(keeper.File().Values, (Settings{3, true, true, true}));

    // A scale no file can hold is not kept; the rest is.
    ASSERT_TRUE(keeper.Changed({17, false, true, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{3, false, true, true}));
    ASSERT_TRUE(keeper.Changed({-1, false, true, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{3, false, true, true}));
    ASSERT_TRUE(keeper.Changed({0, false, true, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{0, false, true, true}));
}

TEST(Settings, APlayersCommentsAndUnknownKeysSurviveTheWindowsWrites) {
    testsupport::TempDir dir;
    const std::string path = dir / "settings";
    testsupport::WriteFile(path, "# my machine\nscale = 2   # a small screen\nfuture-key = on\n");
    SettingsFile file = ReadSettings(path);
    EXPECT_EQ(file.Warning, "vrtulnik: " + path + ":3: unknown setting 'future-key'; it is ignored");
    SettingsKeeper keeper(std::move(file), {2, false, false, true});
    std::string error;
    ASSERT_TRUE(keeper.Changed({2, true, false, true}, error)) << error;
    // Only the changed key's line is new: the scale's line is the player's, spaces and all.
    EXPECT_EQ(testsupport::ReadWholeFile(path),
              "# my machine\nscale = 2   # a small screen\nfuture-key = on\nfullscreen = yes\n");
}

TEST(Settings, ABrokenFileIsNeverWrittenOver) {
    testsupport::TempDir dir;
    const std::string path = dir / "settings";
    const std::string broken = "scale = 2\nfulscreen yes\n";
    testsupport::WriteFile(path, broken);
    SettingsFile file = ReadSettings(path);
    ASSERT_TRUE(file.Keep);
    SettingsKeeper keeper(std::move(file), Defaults);
    std::string error;
    EXPECT_TRUE(keeper.Changed({4, true, true, false}, error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), broken);
}

// What a window writes into a file that the player, or another window, may have changed since it started.
struct MergeCase {
    std::string Name;
    std::string AtStart;                 // the file the window started from
    std::optional<std::string> Later;    // what another writer made of it while the window ran, if anything
    Settings InUse;                      // the window's settings at the start
    Settings Now;                        // and after the player's change
    std::string Expected;                // the file afterwards
};

TEST(Settings, TheKeeperChangesOnlyTheKeysItsWindowChanged) {
    const Settings start{1, false, false, true};
    const MergeCase cases[] = {
        {"a changed key's line is changed in place, the others stay byte for byte",
         "# my machine\nscale = 1   # a small screen\nfullscreen = no\ncapture=no\n", std::nullopt, start,
         {1, true, false, true}, "# my machine\nscale = 1   # a small screen\nfullscreen = yes\ncapture=no\n"},
        {"the comment on a changed key's line stays, and so do its spaces",
         "  fullscreen\t=  no   # off for now\nscale = 1\n", std::nullopt, start, {1, true, false, true},
         "  fullscreen\t=  yes   # off for now\nscale = 1\n"},
        {"unknown keys stay where they are", "zoom = 3\nscale = 1\nfuture-key = on\n", std::nullopt, start,
         {2, false, false, true}, "zoom = 3\nscale = 2\nfuture-key = on\n"},
        {"a changed key that has no line is added at the end, and only it", "# only this\nscale = 1\n", std::nullopt,
         start, {1, true, false, true}, "# only this\nscale = 1\nfullscreen = yes\n"},
        {"a last line without its line end gets one before the added key", "scale = 1", std::nullopt, start,
         {1, false, true, true}, "scale = 1\ncapture = yes\n"},
        {"a byte-order mark stays at the start", "\xEF\xBB\xBF" "fullscreen = no\nscale = 1\n", std::nullopt, start,
         {1, true, false, true}, "\xEF\xBB\xBF" "fullscreen = yes\nscale = 1\n"},
        {"a file written with CRLF stays so, added lines too", "scale = 1\r\nfullscreen = no\r\n", std::nullopt, start,
         {1, true, true, true}, "scale = 1\r\nfullscreen = yes\r\ncapture = yes\r\n"},
        {"true and false stay the player's words", "scale = 1\nfullscreen = false\n", std::nullopt, start,
         {1, true, false, true}, "scale = 1\nfullscreen = true\n"},
        {"an edit made while the window ran is kept", "scale = 1\n",
         "scale = 3 # set by hand\n# written while the game ran\ncapture = yes\n", start, {1, true, false, true},
         "scale = 3 # set by hand\n# written while the game ran\ncapture = yes\nfullscreen = yes\n"},
        {"a key that another writer set already to the window's value leaves the file alone", "scale = 1\n",
         "fullscreen = yes # mine\nscale = 4\n", start, {1, true, false, true}, "fullscreen = yes # mine\nscale = 4\n"},
        {"a file removed while the window ran comes back as the window read it, with the change", "scale = 1\n", "",
         start, {1, true, false, true}, "scale = 1\nfullscreen = yes\n"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir dir;
        const std::string path = dir / "settings";
        testsupport::WriteFile(path, c.AtStart);
        SettingsKeeper keeper(ReadSettings(path), c.InUse);
        if (c.Later) {
            if (c.Later->empty())
                ASSERT_EQ(::unlink(path.c_str()), 0);
            else
                testsupport::WriteFile(path, *c.Later);
        }
        std::string error;
        ASSERT_TRUE(keeper.Changed(c.Now, error)) << error;
        EXPECT_EQ(testsupport::ReadWholeFile(path), c.Expected);
        const SettingsFile back = ReadSettings(path);
        EXPECT_FALSE(back.Keep) << back.Warning;
    }
}

// Two windows of one player: neither undoes what the other changed.
TEST(Settings, TwoWindowsKeepEachOthersChanges) {
    testsupport::TempDir dir;
    const std::string path = dir / "vrtulnik/settings";
    const Settings start{1, false, false, true};
    SettingsKeeper first(ReadSettings(path), start);
    SettingsKeeper second(ReadSettings(path), start);
    std::string error;
    // One goes fullscreen, then the other is resized: the fullscreen stays.
    ASSERT_TRUE(first.Changed({1, true, false, true}, error)) << error;
    ASSERT_TRUE(second.Changed({2, false, false, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{2, true, false, true})) << testsupport::ReadWholeFile(path);
    // The first leaves fullscreen: its scale (1, as it started) is not written back over the second's 2.
    ASSERT_TRUE(first.Changed({1, false, false, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{2, false, false, true})) << testsupport::ReadWholeFile(path);
}

// Both at once, as fast as they can: the lock lets each read what the other wrote last.
TEST(Settings, TwoKeepersRacingLoseNothing) {
    testsupport::TempDir dir;
    const std::string path = dir / "vrtulnik/settings";
    const Settings start{1, false, false, true};
    SettingsKeeper scales(ReadSettings(path), start);
    SettingsKeeper screens(ReadSettings(path), start);
    // An odd count, so that the last toggle leaves the file's default (no fullscreen) behind.
    constexpr int Rounds = 301;
    std::string scaleError;
    std::string screenError;
    bool scalesOk = true;
    bool screensOk = true;
    std::thread scaling([&] {
        for (int i = 1; i <= Rounds && scalesOk; ++i)
            scalesOk = scales.Changed({1 + i % 16, false, false, true}, scaleError);
    });
    std::thread toggling([&] {
        for (int i = 1; i <= Rounds && screensOk; ++i)
            screensOk = screens.Changed({1, i % 2 == 1, false, true}, screenError);
    });
    scaling.join();
    toggling.join();
    ASSERT_TRUE(scalesOk) << scaleError;
    ASSERT_TRUE(screensOk) << screenError;
    // Each keeper's last change is in the file, whichever wrote last.
    EXPECT_EQ(ReadSettings(path).Values, (Settings{1 + Rounds % 16, Rounds % 2 == 1, false, true}))
        << testsupport::ReadWholeFile(path);
    const std::string text = testsupport::ReadWholeFile(path);
    EXPECT_EQ(text.find("\nscale = "), text.rfind("\nscale = ")) << text;
}

// A program that takes the lock and never gives it back holds the window up for a while, not for ever.
TEST(Settings, ALockThatIsNeverGivenBackCostsOneChangeWhichTheNextBringsAlong) {
    testsupport::TempDir dir;
    const std::string path = dir / "settings";
    testsupport::WriteFile(path, "scale = 1\n");
    SettingsKeeper keeper(ReadSettings(path), {1, false, false, true});
    sys::Handle held = sys::NoHandle;
    ASSERT_EQ(sys::TakeLock(path + ".lock", 0, held), 0);
    std::string error;
    EXPECT_FALSE(keeper.Changed({1, true, false, true}, error));
    EXPECT_EQ(error, path + ".lock: cannot lock: " + std::strerror(EWOULDBLOCK));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "scale = 1\n");
    sys::ReleaseLock(held);
    ASSERT_TRUE(keeper.Changed({2, true, false, true}, error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), "scale = 2\nfullscreen = yes\n");
    EXPECT_EQ(dir.Names(), (Names{"settings", "settings.lock"}));
}

TEST(Settings, AFileBrokenWhileTheWindowRanIsNeverWrittenOverAndWarnedAboutOnce) {
    testsupport::TempDir dir;
    const std::string path = dir / "settings";
    testsupport::WriteFile(path, "scale = 1\n");
    const Settings start{1, false, false, true};
    SettingsKeeper keeper(ReadSettings(path), start);
    const std::string broken = "scale = 1\nfulscreen yes\n";
    testsupport::WriteFile(path, broken);
    std::string error;
    EXPECT_FALSE(keeper.Changed({1, true, false, true}, error));
    EXPECT_EQ(error, path + ":2: 'fulscreen yes' is not \"key = value\"; the window's changes are not written into it");
    EXPECT_EQ(testsupport::ReadWholeFile(path), broken);
    // The next change says nothing again, and leaves the file as it is.
    error.clear();
    EXPECT_TRUE(keeper.Changed({2, true, false, true}, error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), broken);
    // Mended, it takes the window's next change; the one made while it was broken is not brought back.
    testsupport::WriteFile(path, "scale = 1\nfullscreen = no\n");
    ASSERT_TRUE(keeper.Changed({2, true, true, true}, error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), "scale = 1\nfullscreen = no\ncapture = yes\n");
}

TEST(Settings, AFailedWriteIsTriedAgainAtTheNextChange) {
    testsupport::TempDir dir;
    const std::string path = dir / "blocker/vrtulnik/settings";
    SettingsKeeper keeper(ReadSettings(path), Defaults);
    // Something takes the folder's place while the game runs.
    testsupport::WriteFile(dir / "blocker", "");
    std::string error;
    EXPECT_FALSE(keeper.Changed({0, true, false, true}, error));
    EXPECT_EQ(error, dir / "blocker/vrtulnik" + ": cannot create: Not a directory");
    // The way is free again; a change of something else brings the fullscreen along.
    ASSERT_EQ(::unlink((dir / "blocker").c_str()), 0);
    ASSERT_TRUE(keeper.Changed({0, true, true, true}, error)) << error;
    EXPECT_EQ(ReadSettings(path).Values, (Settings{0, true, true, true}));
}

// The program itself: the file is read by a window run only, and what it says never stops a start.
TEST(Settings, TheProgramWarnsOnceAboutABrokenFileAndStartsAllTheSame) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "vrtulnik");
    const std::string path = dir / "vrtulnik/settings";
    testsupport::WriteFile(path, "scale = 99\n");
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.Path(), "DISPLAY=", "WAYLAND_DISPLAY=",
                                          "SDL_VIDEODRIVER="};
    const std::string warning =
        "vrtulnik: " + path + ":1: scale: '99' is not a whole number from 0 to 16; the defaults are used\n";

    // A window run: the warning, then the game as without a file (here: no display, so the graphics stop).
    const testsupport::ProgramResult window = testsupport::RunProgram({}, env);
    EXPECT_EQ(window.ExitCode, 1);
    EXPECT_EQ(window.Out, "External graphics driver registered.\nBGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_EQ(window.Err.find(warning), 0u) << window.Err;
    EXPECT_EQ(window.Err.find("settings", warning.size()), std::string::npos) << window.Err;

    // Runs that keep no settings do not even read the file.
    const std::string script = dir / "game.txt";
    testsupport::WriteFile(script, "0 key esc\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--frames", "1"}, {"--no-config"}, {"--script", script}}) {
        SCOPED_TRACE(args[0]);
        const testsupport::ProgramResult r = testsupport::RunProgram(args, env);
        EXPECT_EQ(r.Err.find("settings"), std::string::npos) << r.Err;
    }
    EXPECT_EQ(testsupport::ReadWholeFile(path), "scale = 99\n");
}

TEST(Settings, TheProgramRefusesAWindowsOptionWithoutAWindow) {
    for (const std::string option : {"--scale=2", "--fullscreen", "--capture", "--hold-clicks", "--no-pause-when-away",
                                     "--mouse-speed=50", "--no-config"}) {
        SCOPED_TRACE(option);
        const testsupport::ProgramResult r = testsupport::RunProgram({"--headless", option, "--frames", "1"});
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        const std::string name = option.substr(0, option.find('='));
        EXPECT_EQ(r.Err, "vrtulnik: " + name + " is for the window; --headless has none (see --help)\n");
    }
}

// The mouse's speed is the captured pointer's: without a capture, from the command line or the settings
// file, it is refused before anything starts, rather than ignored.
TEST(Settings, TheProgramRefusesAMouseSpeedWithoutACapture) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "vrtulnik");
    const std::string path = dir / "vrtulnik/settings";
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.Path(), "DISPLAY=", "WAYLAND_DISPLAY=",
                                          "SDL_VIDEODRIVER="};
    const std::string trace = dir / "trace.jsonl";
    const struct {
        const char* File;  // the settings file, or null for none
        std::vector<std::string> Args;
        bool Refused;
    } cases[] = {
        {nullptr, {"--mouse-speed", "50"}, true},
        {nullptr, {"--mouse-speed=200", "--no-config", "--trace", trace}, true},
        {"capture = no\n", {"--mouse-speed", "50"}, true},
        {"capture = yes\n", {"--mouse-speed", "50", "--no-config"}, true},
        {nullptr, {"--mouse-speed", "50", "--capture"}, false},
        {nullptr, {"--capture", "--no-config", "--mouse-speed=10"}, false},
        {"capture = yes\n", {"--mouse-speed", "50"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + (c.File ? std::string(" with ") + c.File : ""));
        std::filesystem::remove(path);
        if (c.File) testsupport::WriteFile(path, c.File);
        const testsupport::ProgramResult r = testsupport::RunProgram(c.Args, env);
        if (c.Refused) {
            EXPECT_EQ(r.ExitCode, 2);
            EXPECT_EQ(r.Out, "");
            EXPECT_EQ(r.Err, "vrtulnik: --mouse-speed needs --capture (or capture = yes in the settings file) (see "
                             "--help)\n");
            EXPECT_FALSE(std::filesystem::exists(trace)) << "refused before any output opens";
        } else {
            // Accepted: the window's start, here without a display.
            EXPECT_EQ(r.ExitCode, 1) << r.Err;
            EXPECT_EQ(r.Err.find("mouse-speed"), std::string::npos) << r.Err;
        }
    }
}

}  // namespace
}  // namespace run
