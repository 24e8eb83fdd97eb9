// SPDX-License-Identifier: MIT
#include "run/scores/exported_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.hpp"
#include "support/in_language.hpp"
#include "support/temp_dir.hpp"

namespace {

using run::JudgedGame;

// Tests for publishing the score table. SharedRecording takes out of a recording what tells where
// it was made, TablePage builds the HTML, and ExportTable writes a folder with the page, the
// ranked recordings and, if asked, a copy of the playable site. This one recording serves as the
// content of every game file the fixture makes.
constexpr const char* Recording =
    "# vrtulnik-version: 1.0\n"
    "# host: window\n"
    "# os: Linux 6.1\n"
    "# date: 2026-12-31T09:14:10Z\n"
    "# command: vrtulnik --record /home/someone/secret/game.txt\n"
    "# address: https://example.org/private/index.html?seed=3\n"
    "# taken-over: /home/someone/games/2026-12-30_10-00-00.txt at 77\n"
    "seed 3\n"
    "adapter vga\n"
    "0 move 10 20\n"
    "# report: enemies=1 hits=1 shots=1 enemy-rate=100 shot-rate=100 lives=3\n"
    "# exit: 0\n";

// The command and address lines go entirely. The taken-over line keeps the file name and the time
// but loses its folders. Everything else stays byte for byte.
TEST(ExportedTable, ASharedRecordingKeepsEveryByteButWhereItWasMade) {
    EXPECT_EQ(run::SharedRecording(Recording),
              "# vrtulnik-version: 1.0\n"
              "# host: window\n"
              "# os: Linux 6.1\n"
              "# date: 2026-12-31T09:14:10Z\n"
              "# taken-over: 2026-12-30_10-00-00.txt at 77\n"
              "seed 3\n"
              "adapter vga\n"
              "0 move 10 20\n"
              "# report: enemies=1 hits=1 shots=1 enemy-rate=100 shot-rate=100 lives=3\n"
              "# exit: 0\n");
    // A cut recording stays cut, its last line without its end.
    EXPECT_EQ(run::SharedRecording("seed 1\n0 move 1 2\n10 mo"), "seed 1\n0 move 1 2\n10 mo");
}

struct Exported : testing::Test {
    testsupport::TempDir dir;
    std::vector<JudgedGame> games;
    // Runs anew before each test, so a test may change a game's standing without affecting the
    // others.
    void SetUp() override {
        std::filesystem::create_directories(dir / "games");
        for (int i = 0; i < 3; ++i) {
            const std::string path = dir / ("games/g" + std::to_string(i) + ".txt");
            testsupport::WriteWholeFile(path, Recording);
            JudgedGame g;
            g.Game.Path = path;
            g.Game.Readable = true;
            // Only the second figure differs, 5 for g0 and 6 for g1, and this puts g1 above g0 on
            // the page.
            g.Game.Report = run::ReportFigures{10, 5 + i, 20, 50, 25, 1};
            g.Judged = {run::Standing::Verified, {}, run::Replayed{*g.Game.Report, 1000, 18}};
            games.push_back(g);
        }
        // g2 has the highest second figure, 7, so its absence from the export shows that the
        // standing decides and not the score.
        games[2].Judged = {run::Standing::NotVerified, "edited", std::nullopt};
        std::filesystem::create_directories(dir / "site/assets");
        testsupport::WriteWholeFile(dir / "site/index.html", "<html>page</html>");
        testsupport::WriteWholeFile(dir / "site/assets/game.wasm", "wasm");
    }
};

TEST_F(Exported, TheFolderHoldsThePageTheRankedRecordingsAndTheSite) {
    std::string error;
    // Neither "out" nor "out/table" exists yet, so the export has to create the parent folder as
    // well.
    ASSERT_TRUE(run::ExportTable(games, {}, dir / "out/table", dir / "site", error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "out/table/g0.txt"), run::SharedRecording(Recording));
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "out/table/g1.txt"), run::SharedRecording(Recording));
    // A game not verified is never shared as one of the table's.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/table/g2.txt"));
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "out/table/site/assets/game.wasm"), "wasm");
    const std::string page = testsupport::ReadWholeFile(dir / "out/table/index.html");
    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(page.find("<h2>Hall of fame (VGA)</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2>Taken-over games (VGA)</h2>"), std::string::npos);
    // Compares positions in the text: the better game is listed first, although it comes second in
    // the input.
    EXPECT_LT(page.find("g1.txt"), page.find("g0.txt"));
    // The play link is resolved from inside site/, so "../" is needed to reach the recording
    // beside the page.
    EXPECT_NE(page.find("href=\"site/index.html?play=../g1.txt\""), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // Nothing else is left beside it: the staging folder became the export.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"table"});
}

TEST_F(Exported, InCzechThePageIsCzech) {
    testsupport::InLanguage czech(texts::Language::Czech);
    const std::string page = run::TablePage(games, {}, false);
    EXPECT_NE(page.find("<html lang=\"cs\">"), std::string::npos);
    EXPECT_NE(page.find("<h2>Sin slavy (VGA)</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2>Prevzate hry (VGA)</h2>"), std::string::npos);
    // With false as the last argument the page must not link to a site, as there would be none
    // beside it.
    EXPECT_EQ(page.find("site/index.html"), std::string::npos);
}

TEST_F(Exported, AnEarlierExportIsReplacedWholeAndAFailureChangesNothing) {
    std::string error;
    ASSERT_TRUE(run::ExportTable(games, {}, dir / "out", std::nullopt, error)) << error;
    // g0 was in the first export. Its file must vanish from the second one, which shows that the
    // folder is replaced and not merged.
    games[0].Judged = {run::Standing::NotVerified, "edited", std::nullopt};
    ASSERT_TRUE(run::ExportTable(games, {}, dir / "out", std::nullopt, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/g0.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out/g1.txt"));
    const std::string before = testsupport::ReadWholeFile(dir / "out/index.html");

    // A site that is no built page: the export there stays as it was, and nothing is left behind.
    EXPECT_FALSE(run::ExportTable(games, {}, dir / "out", dir / "games", error));
    EXPECT_NE(error.find("no index.html"), std::string::npos) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "out/index.html"), before);
    // The player's own folder is never replaced.
    EXPECT_FALSE(run::ExportTable(games, {}, dir / "games", std::nullopt, error));
    EXPECT_TRUE(std::filesystem::exists(dir / "games/g0.txt"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    // A directory iterator gives entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"games", "out", "site"}));
}

}  // namespace
