// SPDX-License-Identifier: MIT
#include "system/user_folders.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using Variables = std::map<std::string, std::string>;

// An environment of exactly these variables.
sys::Environment Only(const Variables& variables) {
    // The returned function holds a reference to the map, and the pointers it hands out point into
    // the map's strings, so the map must outlive both and stay unchanged meanwhile.
    return [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        // An unset variable gives nullptr, as getenv does, while one set to nothing gives an empty
        // string, so the cases can tell the two apart.
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// Each folder is settled on its own: an absolute value of its variable wins, else an absolute HOME
// with the default path below it, else nullopt. One variable being set does not change the other's
// answer.
TEST(UserFolders, TheConfigurationAndTheStateFolderFromTheirVariableElseBelowTheHome) {
    struct Case {
        Variables Env;
        std::optional<std::string> Config;
        std::optional<std::string> State;
    };
    // Trailing slashes are cut but the root is kept: "/c//" gives "/c" and "/" stays "/". A HOME
    // of "/" gives "/.config", not "//.config". A leading tilde is not expanded, so
    // "~/.local/state" counts as relative.
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/c"}, {"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, "/c", "/s"},
        {{{"XDG_CONFIG_HOME", "/c//"}, {"XDG_STATE_HOME", "/s/"}}, "/c", "/s"},
        {{{"XDG_STATE_HOME", "/"}, {"HOME", "/h"}}, "/h/.config", "/"},
        {{{"HOME", "/h"}}, "/h/.config", "/h/.local/state"},
        {{{"HOME", "/h/"}}, "/h/.config", "/h/.local/state"},
        {{{"HOME", "/"}}, "/.config", "/.local/state"},
        // A relative or empty value is as none.
        {{{"XDG_CONFIG_HOME", "c"}, {"XDG_STATE_HOME", "s"}, {"HOME", "/h"}}, "/h/.config", "/h/.local/state"},
        {{{"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", ""}, {"HOME", "/h"}}, "/h/.config", "/h/.local/state"},
        {{{"XDG_STATE_HOME", "~/.local/state"}, {"HOME", ""}}, std::nullopt, std::nullopt},
        {{{"HOME", "h"}}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.Env) described += name + "=" + value + " ";
        SCOPED_TRACE(described);
        EXPECT_EQ(sys::ConfigHome(Only(c.Env)), c.Config);
        EXPECT_EQ(sys::StateHome(Only(c.Env)), c.State);
    }
}

TEST(UserFolders, ThePicturesFolderFromItsVariableTheDesktopsFileOrTheHome) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "home/.config");
    // The stream is a temporary, closed at the end of the statement, so the line is on disk before
    // anything reads it. $HOME is written literally and must be replaced with the HOME of the
    // case's environment.
    std::ofstream(dir / "home/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Obrazky\"\n";
    const std::string home = dir / "home";
    struct Case {
        std::string Name;
        Variables Env;
        std::optional<std::string> Pictures;
    };
    // In the third case XDG_CONFIG_HOME names the temporary folder itself, which has no
    // user-dirs.dirs. The file below home/.config is then not consulted, and the answer falls back
    // to Pictures below the home.
    const Case cases[] = {
        {"the variable first", {{"XDG_PICTURES_DIR", "/p"}, {"HOME", home}}, "/p"},
        {"the desktop's file below the home's configuration", {{"HOME", home}}, home + "/Obrazky"},
        {"a configuration folder without the file", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.Path()}},
         home + "/Pictures"},
        {"a home without the file", {{"HOME", "/nowhere"}}, "/nowhere/Pictures"},
        {"nothing known", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(sys::PicturesHome(Only(c.Env)), c.Pictures);
    }
}

// Each case puts something different under the file's name, and the answer shows whether it was
// read: Obrazky comes only from the line inside, Pictures is the fallback.
TEST(UserFolders, TheDesktopsFileIsReadOnlyWhenItIsASmallRegularFileAndNeverWaitedFor) {
    testsupport::TempDir dir;
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/Obrazky\"\n";
    std::filesystem::create_directories(dir / "real");
    std::ofstream(dir / "real/user-dirs.dirs") << line;
    struct Case {
        std::string Name;
        std::function<void(const std::string& file)> Make;
        bool Read;
    };
    // The large file does hold the valid line, after 1048576 '#' characters and a line end, so a
    // reader without a size limit would answer Obrazky and fail the case.
    const Case cases[] = {
        {"a link to a regular file",
         [&](const std::string& f) { std::filesystem::create_symlink(dir / "real/user-dirs.dirs", f); }, true},
        // A pipe would wait for a writer that never comes, and /dev/zero never ends a line.
        {"a pipe", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false},
        {"a link to /dev/zero", [](const std::string& f) { std::filesystem::create_symlink("/dev/zero", f); }, false},
        {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }, false},
        {"a file far larger than any the desktop writes",
         [&](const std::string& f) { std::ofstream(f) << std::string(1 << 20, '#') << "\n" << line; }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets a fresh home, because making a link or a pipe fails where the name is
        // already taken.
        const std::string home = dir / ("home" + std::to_string(++n));
        std::filesystem::create_directories(home + "/.config");
        c.Make(home + "/.config/user-dirs.dirs");
        const Variables env{{"HOME", home}};
        EXPECT_EQ(sys::PicturesHome(Only(env)), home + (c.Read ? "/Obrazky" : "/Pictures"));
    }
}

// Slashes ending the first part become a single one and the root gains no second, while a relative
// first part stays relative.
TEST(UserFolders, APathJoinsWithOneSeparator) {
    EXPECT_EQ(sys::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(sys::JoinPath("/a//", "b"), "/a/b");
    EXPECT_EQ(sys::JoinPath("/", "b"), "/b");
    EXPECT_EQ(sys::JoinPath("a", "b/c"), "a/b/c");
}

TEST(UserFolders, TheProcessEnvironmentIsTheProgramsOwn) {
    ::setenv("VRTULNIK_TEST_FOLDER", "/somewhere", 1);
    // The variable is set while the program runs, so the lookup has to see the current environment
    // and not a copy taken at the start.
    EXPECT_STREQ(sys::ProcessEnvironment("VRTULNIK_TEST_FOLDER"), "/somewhere");
    ::unsetenv("VRTULNIK_TEST_FOLDER");
    EXPECT_EQ(sys::ProcessEnvironment("VRTULNIK_TEST_FOLDER"), nullptr);
}

TEST(UserFolders, TheProgramsOwnFolderIsNamedInLowerCase) {
    EXPECT_EQ(sys::OwnFolderName(), "vrtulnik");
}

}  // namespace
