// SPDX-License-Identifier: MIT
#include "run/images/screenshot_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/images/png.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using namespace platform;

using Names = std::vector<std::string>;
using Variables = std::map<std::string, std::string>;

// An environment of exactly these variables.
sys::Environment Only(const Variables& variables) {
    // The lambda holds a reference to the map and hands out pointers into its strings, so the map
    // has to outlive the environment and stay unchanged while a caller uses a returned pointer.
    return [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        // A name that is not in the map gives null, as getenv does for an unset variable, while a
        // name mapped to "" would give a pointer to an empty string.
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// Works in folder for as long as it lives, and goes back to where it was.
class InFolder {
public:
    // The old folder is stored in the initializer list, before the body moves away from it. If the
    // move throws, the object was never built, its destructor does not run and the process is
    // still where it started.
    explicit InFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    // Objects go in reverse order of declaration, so one declared after a TempDir leaves that
    // folder before the TempDir itself is destroyed.
    ~InFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

// Builds the calendar form by hand: std::tm counts years from 1900 and months from 0, so At(2024,
// 1, 5, ...) stores 124 and 0. Nothing is normalised, and the weekday, the day of the year and the
// daylight flag stay 0.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Works out the expected name in the machine's own time zone, so that the tests hold wherever they
// run. It relies on ScreenshotName, whose exact format the first test fixes with literal strings.
std::string LocalName(std::time_t now, int attempt) {
    std::tm local{};
    localtime_r(&now, &local);
    return ScreenshotName(local, attempt);
}

// Draws a diagonal that wraps at the bottom: x = 479 lands in row 479, x = 480 in row 0 again and
// x = 639 in row 159. The corner pixel is therefore free for colour 14, and an image that is cut
// short or shifted compares unequal.
Framebuffer Screen(std::uint8_t colour) {
    Framebuffer screen;
    screen.Resize(640, 480);
    for (int x = 0; x < 640; ++x) screen.Set(x, x % 480, colour);
    screen.Set(639, 479, 14);
    return screen;
}

// Reads in binary so that no byte is changed. A file that cannot be opened gives an empty string,
// not a failure.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScreenshotFile, NameIsTheLocalTimeWithACounterFromTheSecondAttempt) {
    struct Case {
        std::tm When;
        int Attempt;
        std::string Expected;
    };
    // The rows cover zero padding of one-digit fields, the last second of a year and a year past
    // 2099. The first attempt has no counter, and later ones add it unpadded: "-2", "-12".
    const std::vector<Case> cases = {
        {At(2024, 1, 5, 3, 4, 5), 1, "vrtulnik-20240105-030405.png"},
        {At(2024, 1, 5, 3, 4, 5), 2, "vrtulnik-20240105-030405-2.png"},
        {At(2024, 1, 5, 3, 4, 5), 12, "vrtulnik-20240105-030405-12.png"},
        {At(1999, 12, 31, 23, 59, 59), 1, "vrtulnik-19991231-235959.png"},
        {At(2100, 10, 10, 10, 10, 0), 3, "vrtulnik-21001010-101000-3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(ScreenshotName(c.When, c.Attempt), c.Expected);
    }
}

TEST(ScreenshotFile, SavesInTheSameSecondNeverOverwriteAndEachHoldsTheScreen) {
    testsupport::TempDir dir;
    const std::time_t now = 1700000000;
    // Another file already has the name of the first attempt, so the three saves below have to
    // move on to attempts 2, 3 and 4.
    const std::string taken = LocalName(now, 1);
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the first save looks at the folder.
        std::ofstream(dir / taken) << "not ours";
    }
    std::vector<std::string> written;
    // Each round has its own colour, so a file that held the screen of an earlier round would not
    // match.
    for (std::uint8_t colour : {std::uint8_t{2}, std::uint8_t{12}, std::uint8_t{1}}) {
        std::string error;
        const std::optional<std::string> path = SaveScreenshot(dir.Path(), Screen(colour), now, error);
        ASSERT_TRUE(path.has_value()) << error;
        written.push_back(*path);
        Framebuffer back;
        ASSERT_TRUE(ReadPngIndices(*path, back, error)) << error;
        EXPECT_EQ(back.Pixels, Screen(colour).Pixels);
    }
    EXPECT_EQ(written, (Names{dir / LocalName(now, 2), dir / LocalName(now, 3), dir / LocalName(now, 4)}));
    EXPECT_EQ(Contents(dir / taken), "not ours");
    // The foreign file and three screenshots make four; a leftover working file would make it
    // more.
    EXPECT_EQ(dir.Names().size(), 4u);
}

TEST(ScreenshotFile, AFailedSaveSaysWhereAndLeavesNoFileBehind) {
    testsupport::TempDir dir;
    std::string error;
    // SaveScreenshot does not create its folder. SavePlayerScreenshot does, as a later test
    // checks.
    EXPECT_FALSE(SaveScreenshot(dir / "missing", Screen(2), 1700000000, error).has_value());
    // The search stops at "vrtulnik-" because the rest of the name depends on the local time zone.
    EXPECT_NE(error.find(dir / "missing/vrtulnik-"), std::string::npos) << error;

    // A screen that cannot be encoded: the name taken for it is given back.
    error.clear();
    EXPECT_FALSE(SaveScreenshot(dir.Path(), Framebuffer{}, 1700000000, error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.Names(), Names{});
}

TEST(ScreenshotFile, ThePicturesFolderFromTheEnvironmentOrTheUserDirsFile) {
    testsupport::TempDir dir;
    const std::string config = dir.Path();
    struct Case {
        std::string Name;
        Variables Env;
        std::string UserDirs;  // CONFIG/user-dirs.dirs; none when empty
        std::optional<std::string> Expected;
    };
    // Ends with the equals sign. The row with blanks takes its first 16 characters, which are the
    // name alone, and adds its own " = ".
    const std::string line = "XDG_PICTURES_DIR=";
    // The order of preference is an absolute variable, then a usable line of the file, then
    // Pictures under an absolute HOME. A line that cannot be read this way counts as absent and
    // falls back to "/h/Pictures". Without a usable HOME there is no answer, except where the
    // variable or the file gives an absolute path.
    const Case cases[] = {
        {"the variable", {{"XDG_PICTURES_DIR", "/p"}, {"HOME", "/h"}}, "", "/p"},
        {"the variable before the file", {{"XDG_PICTURES_DIR", "/p"}, {"HOME", "/h"}, {"XDG_CONFIG_HOME", config}},
         line + "\"/f\"\n", "/p"},
        {"a relative variable is none", {{"XDG_PICTURES_DIR", "p"}, {"HOME", "/h"}}, "", "/h/Pictures"},
        {"no variable, no file", {{"HOME", "/h/"}}, "", "/h/Pictures"},
        {"the file's $HOME form", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}},
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n" + line +
             "\"$HOME/Obr\xc3\xa1zky\"\n",
         "/h/Obr\xc3\xa1zky"},
        {"the file's absolute form", {{"XDG_CONFIG_HOME", config}}, line + "\"/data/pics\"\n", "/data/pics"},
        {"blanks around the sign", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, "  " + line.substr(0, 16) +
             " = \"$HOME/x\"\n", "/h/x"},
        {"escaped characters", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}},
         line + "\"$HOME/My \\\"Pics\\\" \\$1\"\n", "/h/My \"Pics\" $1"},
        {"the last line counts", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}},
         line + "\"$HOME/first\"\n" + line + "\"$HOME/second\"\n", "/h/second"},
        {"the home itself", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, line + "\"$HOME\"\n", "/h"},
        {"a comment is no line", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, "#" + line + "\"/c\"\n",
         "/h/Pictures"},
        {"unquoted", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, line + "$HOME/x\n", "/h/Pictures"},
        {"relative", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, line + "\"Pictures\"\n", "/h/Pictures"},
        {"another variable", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, line + "\"$HOMEDIR/x\"\n",
         "/h/Pictures"},
        {"no closing quote", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, line + "\"$HOME/x\n", "/h/Pictures"},
        {"a longer name", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config}}, "XDG_PICTURES_DIRS=\"/x\"\n",
         "/h/Pictures"},
        {"$HOME without a home", {{"XDG_CONFIG_HOME", config}}, line + "\"$HOME/x\"\n", std::nullopt},
        {"nothing known", {}, "", std::nullopt},
        {"a relative home", {{"HOME", "h"}}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one config folder, so the file of the row before has to go first.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(config + "/user-dirs.dirs");
        if (!c.UserDirs.empty()) testsupport::WriteFile(config + "/user-dirs.dirs", c.UserDirs);
        EXPECT_EQ(sys::PicturesHome(Only(c.Env)), c.Expected);
        const std::optional<std::string> folder = ScreenshotFolder(Only(c.Env));
        // The screenshots get a folder of their own below the pictures, so "/p" becomes
        // "/p/Vrtulnik"; with no pictures folder there is no screenshot folder either.
        if (c.Expected)
            EXPECT_EQ(folder, (*c.Expected == "/" ? "" : *c.Expected) + "/Vrtulnik");
        else
            EXPECT_FALSE(folder.has_value());
    }
}

TEST(ScreenshotFile, TheUserDirsFileIsFoundUnderTheHomesConfigFolder) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / ".config");
    testsupport::WriteFile(dir / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotky\"\n");
    // XDG_CONFIG_HOME is left out on purpose of the case: the file can then be found only through
    // HOME, which also replaces $HOME inside it.
    const Variables env{{"HOME", dir.Path()}};
    EXPECT_EQ(ScreenshotFolder(Only(env)), dir / "Fotky/Vrtulnik");
}

TEST(ScreenshotFile, ThePlayersScreenshotGoesIntoThePicturesFolderMadeWhenMissing) {
    testsupport::TempDir dir;
    testsupport::TempDir here;
    const InFolder inHere(here.Path());
    // HOME leads nowhere, so the save can succeed only through the variable, whose folder does not
    // exist yet.
    const Variables env{{"XDG_PICTURES_DIR", dir / "Pictures"}, {"HOME", "/nonexistent"}};
    std::string error;
    const std::time_t now = 1700000000;
    // The second round meets a folder that is already there and a name already taken in the same
    // second, so it has to accept the one and count past the other.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::optional<std::string> path = SavePlayerScreenshot(Screen(3), now, Only(env), error);
        ASSERT_TRUE(path.has_value()) << error;
        EXPECT_EQ(*path, dir / "Pictures/Vrtulnik/" + LocalName(now, attempt));
        Framebuffer back;
        ASSERT_TRUE(ReadPngIndices(*path, back, error)) << error;
        EXPECT_EQ(back.Pixels, Screen(3).Pixels);
    }
    // Nothing may be written to the current directory while the pictures folder works.
    EXPECT_EQ(here.Names(), Names{});
}

TEST(ScreenshotFile, TheCurrentDirectoryWhenThePicturesFolderFails) {
    testsupport::TempDir dir;
    testsupport::TempDir here;
    const InFolder inHere(here.Path());
    // A plain file cannot have a folder below it, so creating "Pictures/Vrtulnik" fails for every
    // user, the superuser included.
    testsupport::WriteFile(dir / "Pictures", "a file where the folder should be");
    const std::time_t now = 1700000000;
    const Variables blocked{{"XDG_PICTURES_DIR", dir / "Pictures"}};
    const Variables unknown{};
    // Both environments end up in the same directory with the same second, so the counter runs
    // across them: the first save is attempt 1, the second attempt 2.
    int saved = 0;
    for (const Variables* env : {&blocked, &unknown}) {
        std::string error;
        const std::optional<std::string> path = SavePlayerScreenshot(Screen(5), now, Only(*env), error);
        ++saved;
        ASSERT_TRUE(path.has_value()) << error;
        // The fallback path is the bare file name, relative to the current directory, which is why
        // it is joined to the folder before reading.
        EXPECT_EQ(*path, LocalName(now, saved));
        Framebuffer back;
        ASSERT_TRUE(ReadPngIndices(here / *path, back, error)) << error;
        EXPECT_EQ(back.Pixels, Screen(5).Pixels);
    }
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "Pictures"), "a file where the folder should be");
}

TEST(ScreenshotFile, WhenNowhereTakesItTheErrorNamesBothPlaces) {
    // Permission bits do not stop the superuser, so the folder closed below would still take the
    // file.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into every folder";
    testsupport::TempDir dir;
    testsupport::TempDir here;
    const InFolder inHere(here.Path());
    ASSERT_EQ(::chmod(here.Path().c_str(), 0500), 0);
    testsupport::WriteFile(dir / "Pictures", "");
    const Variables env{{"XDG_PICTURES_DIR", dir / "Pictures"}};
    std::string error;
    // The check is an EXPECT and not an ASSERT, so the test goes on and the folder gets its write
    // permission back.
    EXPECT_FALSE(SavePlayerScreenshot(Screen(5), 1700000000, Only(env), error).has_value());
    ::chmod(here.Path().c_str(), 0700);
    // Looking backwards from position 0 finds the text only at the very start, so the pictures
    // folder has to be named first; the attempt in the current directory follows after "; ".
    EXPECT_EQ(error.rfind(dir / "Pictures/Vrtulnik: cannot create: ", 0), 0u) << error;
    EXPECT_NE(error.find("; vrtulnik-"), std::string::npos) << error;
}

TEST(ScreenshotFile, WhenNowhereTakesItEvenForTheSuperuser) {
    // A current directory that is gone takes nothing, whoever asks.
    testsupport::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    const std::string gone = dir / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    // POSIX systems let a process remove the directory it stands in. The process keeps it as its
    // current directory, but no new file can be created there.
    std::filesystem::remove(gone);
    testsupport::WriteFile(dir / "Pictures", "");
    const Variables env{{"XDG_PICTURES_DIR", dir / "Pictures"}};
    std::string error;
    // The outcome is kept and the old directory restored before anything is checked, so a failed
    // check cannot leave later tests in a folder that is gone.
    const bool saved = SavePlayerScreenshot(Screen(5), 1700000000, Only(env), error).has_value();
    std::filesystem::current_path(before);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.rfind(dir / "Pictures/Vrtulnik: cannot create: ", 0), 0u) << error;
    EXPECT_NE(error.find("; vrtulnik-"), std::string::npos) << error;
}

}  // namespace
}  // namespace run
