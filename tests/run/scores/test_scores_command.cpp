// SPDX-License-Identifier: MIT
// --scores run by the real program over a state folder of real recordings: its tables, the verdicts kept,
// --play, --export.

#include "run/scores/scores_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// A recording of the golden script name (or of the script text given), made by a headless run of the program.
std::string Recorded(const std::string& name, const std::string& text = {}) {
    TempDir dir;
    std::string script = std::string(VRTULNIK_TEST_DIR) + "/golden/" + name;
    if (!text.empty()) testsupport::WriteWholeFile(script = dir / name, text);
    const std::vector<std::string> args = {"--headless", "--script", script, "--record", dir / "r"};
    const auto r = RunProgram(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return testsupport::ReadWholeFile(dir / "r");
}

std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// An EGA game ended by Esc, and the report's key: a finished game.
constexpr const char* EscOnEga = "seed 5\nadapter ega\n0 move 100 100\n0 down left\n3000 key esc\n4000 key space\n";

struct Scores : testing::Test {
    TempDir dir;
    std::string games;
    std::vector<std::string> env;
    void SetUp() override {
        games = dir / "state/vrtulnik/games";
        std::filesystem::create_directories(games);
        env = {"XDG_STATE_HOME=" + dir / "state", "HOME=" + dir.Path(), "LANGUAGE=", "LC_ALL=", "LANG=C"};
        const std::string bombing = Recorded("bombing_vga.script");
        testsupport::WriteWholeFile(games + "/2026-12-30_10-00-00.txt", bombing);
        testsupport::WriteWholeFile(games + "/2026-12-30_11-00-00.txt", Recorded("esc_ega.script", EscOnEga));
        testsupport::WriteWholeFile(games + "/2026-12-30_12-00-00.txt", Edited(bombing, "hits=6 ", "hits=9 "));
        testsupport::WriteWholeFile(games + "/2026-12-30_13-00-00.txt.part", Edited(bombing, "# end of recording\n", ""));
        testsupport::WriteWholeFile(games + "/notes.txt", "my notes\n");
    }
};

TEST_F(Scores, TheTablesOfTheFolderAndTheVerdictsKeptForTheNextShowing) {
    const auto first = RunProgram({"--scores"}, env);
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_NE(first.Out.find("Hall of fame (VGA)\n"), std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("\n1.     6 "), std::string::npos) << first.Out;
    EXPECT_EQ(first.Out.find("\n2. "), std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("\nTaken-over games (VGA)\n"), std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("  2026-12-30_12-00-00.txt  not verified: its report says hits=9, its replay gives 6\n"),
              std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("  2026-12-30_13-00-00.txt.part  unfinished, "), std::string::npos) << first.Out;
    // The foreign file is one warning; the EGA game is in the other table.
    EXPECT_EQ(std::count(first.Err.begin(), first.Err.end(), '\n'), 1) << first.Err;
    EXPECT_NE(first.Err.find("notes.txt"), std::string::npos) << first.Err;
    EXPECT_EQ(first.Out.find("2026-12-30_11"), std::string::npos) << first.Out;

    const std::string verdicts = testsupport::ReadWholeFile(dir / "state/vrtulnik/verdicts");
    EXPECT_NE(verdicts.find("\tverified\t"), std::string::npos) << verdicts;
    // The second showing reads the verdicts kept, and says the same.
    const auto second = RunProgram({"--scores"}, env);
    EXPECT_EQ(second.Out, first.Out);
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "state/vrtulnik/verdicts"), verdicts);

    const auto ega = RunProgram({"--scores", "--adapter", "ega", "--language", "cs"}, env);
    EXPECT_EQ(ega.ExitCode, 0) << ega.Err;
    EXPECT_EQ(ega.Out.substr(0, ega.Out.find('\n')), "Sin slavy (EGA)");
    EXPECT_NE(ega.Out.find("\n1. "), std::string::npos) << ega.Out;
}

TEST_F(Scores, AVerdictKeptThatDisagreesWithTheFileIsNotBelieved) {
    ASSERT_EQ(RunProgram({"--scores"}, env).ExitCode, 0);
    // The forged game edited back to its own figures has another hash: it is replayed, and now verified.
    const std::string forged = games + "/2026-12-30_12-00-00.txt";
    testsupport::WriteWholeFile(forged, Edited(testsupport::ReadWholeFile(forged), "hits=9 ", "hits=6 "));
    const auto r = RunProgram({"--scores"}, env);
    EXPECT_NE(r.Out.find("\n2.     6 "), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("not verified"), std::string::npos) << r.Out;
    // A verdicts file of garbage is one warning, and the table as before.
    testsupport::WriteWholeFile(dir / "state/vrtulnik/verdicts", "garbage\n");
    const auto again = RunProgram({"--scores"}, env);
    EXPECT_EQ(again.Out, r.Out);
    EXPECT_EQ(std::count(again.Err.begin(), again.Err.end(), '\n'), 2) << again.Err;
}

TEST_F(Scores, PlayAnEntryBackAndExportTheTable) {
    // The entry is played as --script would play it: headless here, with a trace of its own.
    const auto played = RunProgram({"--scores", "--play", "1", "--headless", "--trace", dir / "t.jsonl"}, env);
    EXPECT_EQ(played.ExitCode, 0) << played.Err;
    EXPECT_NE(testsupport::ReadWholeFile(dir / "t.jsonl").find("\"event\":\"report\",\"EnemyRate\""), std::string::npos);
    const auto missing = RunProgram({"--scores", "--play", "2"}, env);
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Err.find("vrtulnik: --play 2: the table holds 1 games"), std::string::npos) << missing.Err;

    const auto exported = RunProgram({"--scores", "--export", dir / "shared"}, env);
    EXPECT_EQ(exported.ExitCode, 0) << exported.Err;
    const std::string shared = testsupport::ReadWholeFile(dir / "shared/2026-12-30_10-00-00.txt");
    EXPECT_EQ(shared.find("# command:"), std::string::npos);
    // What is shared still verifies, by anyone's --verify-all.
    const auto checked = RunProgram({"--verify-all", dir / "shared"});
    EXPECT_NE(checked.Out.find("2026-12-30_10-00-00.txt: verified\n"), std::string::npos) << checked.Out;
}

TEST_F(Scores, ADaysTableOfADayWithoutGamesAndADateThatIsNone) {
    const auto day = RunProgram({"--scores", "--daily", "2026-12-30"}, env);
    EXPECT_EQ(day.ExitCode, 0) << day.Err;
    EXPECT_EQ(day.Out.substr(0, day.Out.find('\n')), "Daily game 2026-12-30 (VGA)");
    EXPECT_EQ(day.Out.find("\n1. "), std::string::npos) << day.Out;
    const auto bad = RunProgram({"--scores", "--daily", "2026-13-45"}, env);
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err, "vrtulnik: --daily: '2026-13-45' is not a date YYYY-MM-DD (see --help)\n");
}

TEST(ScoresWithout, NoStateFolderIsAnEmptyTable) {
    TempDir dir;
    const auto r = RunProgram({"--scores"}, {"XDG_STATE_HOME=" + dir / "nothing", "HOME=" + dir.Path(), "LANG=C"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')), "Hall of fame (VGA)");
    EXPECT_EQ(r.Out.find("1."), std::string::npos);
}

}  // namespace
