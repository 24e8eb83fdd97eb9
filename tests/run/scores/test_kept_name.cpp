// SPDX-License-Identifier: MIT
// The kept games' names: the start time in UTC, a number for games of the same second, and a name taken
// once only.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/recordings/recorder.hpp"
#include "run/scores/kept_name.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

// 2026-12-31 09:15:02 UTC.
constexpr std::time_t NewYearsEve = 1798708502;

TEST(KeptName, TheNameIsTheStartInUtcWithANumberFromTheSecondGameOfASecond) {
    // Number 1 adds no suffix; from 2 on the number follows the time. The last two times are 86401
    // seconds apart, one second more than a day, because 29 February 2000 lies between them: the
    // names must respect the leap year.
    const struct {
        std::time_t when;
        int n;
        std::string name;
    } cases[] = {
        {NewYearsEve, 1, "2026-12-31_09-15-02.txt"},
        {NewYearsEve, 2, "2026-12-31_09-15-02-2.txt"},
        {NewYearsEve, 13, "2026-12-31_09-15-02-13.txt"},
        {0, 1, "1970-01-01_00-00-00.txt"},
        {951782399, 1, "2000-02-28_23-59-59.txt"},
        {951868800, 1, "2000-03-01_00-00-00.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeptGameName(c.when, c.n), c.name);
        // Reading the name back must give the number it was made from, including the 1 that is not
        // written in it.
        const std::optional<KeptNameOrder> order = KeptNameOf(c.name);
        ASSERT_TRUE(order) << c.name;
        EXPECT_EQ(order->Number, c.n);
        EXPECT_FALSE(order->Part);
    }
}

TEST(KeptName, OnlyAKeptGamesNameIsReadAndTheNumberOrdersGamesOfOneSecond) {
    // Each name breaks one rule, such as another extension, a space for the underscore or a
    // seconds field of one digit. A written "-1" is refused too, since the first game of a second
    // has no number, so no game can go by two names.
    for (const std::string name : {"settings", "2026-12-31_09-15-02.jsonl", "2026-12-31_09-15-02-1.txt",
                                   "2026-12-31_09-15-02-x.txt", "2026-12-31 09-15-02.txt", "2026-12-31_09-15-0.txt",
                                   "2026-12-31_09-15-02.txt.part.1", ".txt"})
        EXPECT_FALSE(KeptNameOf(name)) << name;
    // A part file's name is still that of a kept game, with Part set to tell it from a finished
    // one.
    const auto part = KeptNameOf("2026-12-31_09-15-02-2.txt.part");
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->Part);
    // As names they sort "-2" before the first; as games, the first comes first.
    EXPECT_LT(*KeptNameOf("2026-12-31_09-15-02.txt"), *KeptNameOf("2026-12-31_09-15-02-2.txt"));
    // The number is compared by value: as text, "-10" would sort before "-9".
    EXPECT_LT(*KeptNameOf("2026-12-31_09-15-02-9.txt"), *KeptNameOf("2026-12-31_09-15-02-10.txt"));
    // The time decides before the number does, so the third game of one second comes before the
    // first of the next.
    EXPECT_LT(*KeptNameOf("2026-12-31_09-15-02-3.txt"), *KeptNameOf("2026-12-31_09-15-03.txt"));
}

TEST(KeptName, EachGameOfOneSecondTakesTheFirstNameNoFileHasInAFolderMadeWithItsParents) {
    testsupport::TempDir dir;
    // None of these three levels exists yet, so the first opening has to make them all.
    const std::string folder = dir / "state/vrtulnik/games";
    std::string error;
    // Three games at once: each recorder keeps its name for as long as it is open.
    Recorder first, second, third;
    EXPECT_EQ(OpenKeptGame(first, folder, NewYearsEve, error), folder + "/2026-12-31_09-15-02.txt") << error;
    // The first game has not been finished, yet its name already counts as taken.
    EXPECT_EQ(OpenKeptGame(second, folder, NewYearsEve, error), folder + "/2026-12-31_09-15-02-2.txt") << error;
    // A finished game of the next name, and a part file of the one after it, are passed over.
    testsupport::WriteWholeFile(folder + "/2026-12-31_09-15-02-3.txt", "kept\n");
    testsupport::WriteWholeFile(folder + "/2026-12-31_09-15-02-4.txt.part", "cut\n");
    EXPECT_EQ(OpenKeptGame(third, folder, NewYearsEve, error), folder + "/2026-12-31_09-15-02-5.txt") << error;
    // The files that were passed over must keep their contents, since one is a finished game and
    // the other what is left of a cut one.
    EXPECT_EQ(testsupport::ReadWholeFile(folder + "/2026-12-31_09-15-02-3.txt"), "kept\n");
    EXPECT_EQ(testsupport::ReadWholeFile(folder + "/2026-12-31_09-15-02-4.txt.part"), "cut\n");
    // Only the owner may enter or read the folder, which is mode 0700. The mask leaves just the
    // permission bits in the comparison.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Finishing all three shows that each ends up under the name it was promised, with no part
    // file of its own left behind.
    for (Recorder* r : {&first, &second, &third}) {
        r->Start(7, platform::Adapter::Vga, {});
        EXPECT_TRUE(r->Finish(0));
    }
    // The list is in text order, where '-' comes before '.', so the first game's name stands last.
    // The only part file is the one the test wrote itself.
    const std::vector<std::string> names = {"2026-12-31_09-15-02-2.txt", "2026-12-31_09-15-02-3.txt",
                                            "2026-12-31_09-15-02-4.txt.part", "2026-12-31_09-15-02-5.txt",
                                            "2026-12-31_09-15-02.txt"};
    std::vector<std::string> there;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) there.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, names);
}

TEST(KeptName, AFolderThatCannotBeMadeIsTheOneLineThatSaysWhy) {
    testsupport::TempDir dir;
    // A plain file where a parent folder is needed makes creating the folders fail, whatever
    // rights the test runs with.
    testsupport::WriteWholeFile(dir / "state", "a file where the folder would be\n");
    Recorder recorder;
    std::string error;
    EXPECT_FALSE(OpenKeptGame(recorder, dir / "state/vrtulnik/games", NewYearsEve, error));
    EXPECT_NE(error.find("state"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace
}  // namespace run
