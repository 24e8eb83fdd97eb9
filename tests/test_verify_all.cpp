// SPDX-License-Identifier: MIT
// --verify-all run by the real program over folders of good, forged and foreign files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_text.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// A recording of the golden script name, made by a headless run of the program.
std::string Recorded(const std::string& name, const std::vector<std::string>& more = {}) {
    // The recording comes back as text, so a test can store it under a name of its own or alter it
    // first.
    TempDir dir;
    std::vector<std::string> args = {"--headless", "--script", std::string(VRTULNIK_TEST_DIR) + "/golden/" + name,
                                     "--record", dir / "r"};
    args.insert(args.end(), more.begin(), more.end());
    const auto r = RunProgram(args);
    // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value; a
    // failed run is noted with its stderr and the read below still happens.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return testsupport::ReadWholeFile(dir / "r");
}

// Changes the first match only. Where from is missing the test fails and the text comes back as it
// was, because replace at npos would throw.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(VerifyAll, EachFileOfTheFolderGetsItsLineInTheOrderOfTheirNames) {
    TempDir dir;
    const std::string bombing = Recorded("bombing_vga.script");
    testsupport::WriteWholeFile(dir / "b-good.rec", bombing);
    testsupport::WriteWholeFile(dir / "c-keys.rec", Recorded("keys_ega.script"));
    // Only the report's figure changes, so the replay still counts 6. The space after the 6 keeps
    // a longer number such as 60 from matching.
    testsupport::WriteWholeFile(dir / "a-forged.rec", Edited(bombing, "hits=6 ", "hits=9 "));
    // Without its closing line the recording counts as cut short; the .part ending does not keep
    // the file out of the check.
    testsupport::WriteWholeFile(dir / "d-cut.rec.part", Edited(bombing, "# end of recording\n", ""));
    // Stopped by --frames, this recording still has its end and report, and so verifies.
    testsupport::WriteWholeFile(dir / "e-quit.rec", Recorded("bombing_vga.script", {"--frames", "30"}));
    testsupport::WriteWholeFile(dir / "f-notes.txt", "seed 4\n0 move 1 2\n");
    // The length is given because the bytes hold zeros: 8 of signature, 4 of length and 4 of IHDR
    // make 16, where a plain C string would end after 8.
    testsupport::WriteWholeFile(dir / "g-picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // A folder inside is not looked into, and is not a file of the folder.
    std::filesystem::create_directory(dir / "h-older");
    testsupport::WriteWholeFile(dir / "h-older/x.rec", "not a recording\n");

    const auto r = RunProgram({"--verify-all", dir.Path()});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "") << "no progress line where stderr is no terminal";
    // The whole output is compared, so a line for h-older or its x.rec would fail here. The files
    // were written b, c, a, so the order is not that of their creation.
    EXPECT_EQ(r.Out,
              "a-forged.rec: not verified: its report says hits=9, its replay gives 6\n"
              "b-good.rec: verified\n"
              "c-keys.rec: verified\n"
              "d-cut.rec.part: not verified: the recording was cut short\n"
              "e-quit.rec: verified\n"
              "f-notes.txt: not a recording: its first line is not '# vrtulnik recording'\n"
              "g-picture.png: not a recording: 1: expected a time or a header (seed, adapter), got '\\x89PNG'\n");

    // In Czech the lines are the player's; the figures and the names stay as they are.
    const auto czech = RunProgram({"--verify-all", dir.Path(), "--language", "cs"});
    EXPECT_EQ(czech.ExitCode, 1);
    EXPECT_NE(czech.Out.find("a-forged.rec: neovereno: jeho hodnoceni rika hits=9, jeho prehrani da 6\n"),
              std::string::npos)
        << czech.Out;
    // The newline in front ties the name to the start of a line; a-forged.rec above has none,
    // being the first line.
    EXPECT_NE(czech.Out.find("\nb-good.rec: overeno\n"), std::string::npos) << czech.Out;
}

TEST(VerifyAll, AFolderOfGoodGamesIsVerifiedWholeOverManyCopies) {
    TempDir dir;
    const std::string bombing = Recorded("bombing_vga.script");
    const std::string lost = Recorded("lost_ega.script");
    std::string expected;
    // More games than cores, so that every copy has several to replay.
    for (int i = 0; i < 48; ++i) {
        // Two digits keep the order of names that of the numbers; unpadded, game-10 would sort
        // before game-2.
        const std::string name = "game-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".rec";
        testsupport::WriteWholeFile(dir / name, i % 3 == 0 ? lost : bombing);
        expected += name + ": verified\n";
    }
    // The folder is joined to the option by = here and given as a separate argument elsewhere;
    // both forms must work.
    const auto all = RunProgram({"--verify-all=" + dir.Path()});
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
    EXPECT_EQ(all.Out, expected);
    // One forged among them is found, and only it.
    testsupport::WriteWholeFile(dir / "game-17.rec", Edited(lost, "\nseed ", "\nseed 1"));
    // game-17.rec held the bombing game (17 % 3 is 2) and now holds the lost one with a 1 put
    // before its seed, as 4 would become 14, so the report no longer fits the replay.
    const auto one = RunProgram({"--verify-all", dir.Path()});
    EXPECT_EQ(one.ExitCode, 1);
    EXPECT_EQ(std::count(one.Out.begin(), one.Out.end(), '\n'), 48);
    // 11 is the length of "game-17.rec", so the first failure in the output must be that file's.
    // Were both texts missing, npos + 11 would wrap to 10 and still differ from npos.
    EXPECT_EQ(one.Out.find(": not verified"), one.Out.find("game-17.rec: not verified: its report says ") + 11)
        << one.Out;
}

TEST(VerifyAll, AnEmptyFolderIsAllVerifiedAndAMissingOneIsAnError) {
    TempDir dir;
    const auto empty = RunProgram({"--verify-all", dir.Path()});
    EXPECT_EQ(empty.ExitCode, 0);
    EXPECT_EQ(empty.Out, "");
    const auto missing = RunProgram({"--verify-all", dir / "none"});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Out, "");
    EXPECT_EQ(missing.Err, "vrtulnik: --verify-all: cannot read the folder " + (dir / "none") +
                               ": No such file or directory\n");
    testsupport::WriteWholeFile(dir / "file", "x");
    // A plain file in the folder's place gives 2 as a missing folder does, apart from the 1 of a
    // recording that fails.
    EXPECT_EQ(RunProgram({"--verify-all", dir / "file"}).ExitCode, 2);
}

}  // namespace
