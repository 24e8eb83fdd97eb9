// SPDX-License-Identifier: MIT
// Which kept games can be resumed, and which of them --resume takes.

#include <gtest/gtest.h>

#include <string>

#include "run/scores/unfinished.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

const std::string Header = "# vrtulnik recording\nseed 5\nadapter vga\n# date: 2026-12-31T09:15:02Z\n";
const std::string Trailer = "# end of recording\n";
// A game the window's close ended, one that Esc ended, and one a crash cut.
const std::string Quit = Header + "100 move 3 4\n900 quit\n# exit: 0\n" + Trailer;
const std::string Escaped = Header + "100 move 3 4\n200 key esc\n# report: enemies=1 hits=0 shots=0 enemy-rate=0 "
                                     "shot-rate=0 lives=3\n# exit: 0\n" + Trailer;
const std::string Cut = Header + "100 move 3 4\n";

TEST(Unfinished, AGameAQuitEndedOrACrashCutIsUnfinishedAndNoOtherIs) {
    const struct {
        std::string name;
        std::string text;
        bool unfinished;
    } cases[] = {
        {"ended by a quit", Quit, true},
        {"cut", Cut, true},
        {"cut before any event", Header, true},
        {"ended by Esc", Escaped, false},
        {"a script, not a recording", "seed 5\n100 move 3 4\n900 quit\n", false},
        {"not a script", "hello\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUnfinishedRecording(c.text), c.unfinished) << c.name;
}

TEST(Unfinished, ResumeTakesTheNewestUnfinishedGameByTheStartItsNameGives) {
    testsupport::TempDir dir;
    EXPECT_FALSE(LastUnfinishedGame(dir / "missing"));
    EXPECT_FALSE(LastUnfinishedGame(dir.Path()));
    testsupport::WriteWholeFile(dir / "2026-12-30_10-00-00.txt", Quit);
    testsupport::WriteWholeFile(dir / "2026-12-31_09-15-02.txt", Quit);
    // The second game of that second is the later one, though its name sorts first.
    testsupport::WriteWholeFile(dir / "2026-12-31_09-15-02-2.txt", Cut);
    EXPECT_EQ(LastUnfinishedGame(dir.Path()), dir / "2026-12-31_09-15-02-2.txt");
    // Finished games, foreign files and broken ones are passed over.
    testsupport::WriteWholeFile(dir / "2026-12-31_09-15-02-2.txt", Escaped);
    testsupport::WriteWholeFile(dir / "2026-12-31_23-00-00.txt", "not a recording\n");
    testsupport::WriteWholeFile(dir / "2027-01-01_00-00-00.jsonl", Quit);
    EXPECT_EQ(LastUnfinishedGame(dir.Path()), dir / "2026-12-31_09-15-02.txt");
    // A game a crash cut is a part file.
    testsupport::WriteWholeFile(dir / "2026-12-31_12-00-00.txt.part", Cut);
    EXPECT_EQ(LastUnfinishedGame(dir.Path()), dir / "2026-12-31_12-00-00.txt.part");
}

}  // namespace
}  // namespace run
