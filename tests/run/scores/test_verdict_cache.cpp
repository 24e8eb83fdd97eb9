// SPDX-License-Identifier: MIT
#include "run/scores/verdict_cache.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

// A finished VGA game kept as name, as its recording says.
run::KeptGame GameNamed(std::string name) {
    run::KeptGame game;
    game.Path = "/state/vrtulnik/games/" + std::move(name);
    game.Readable = true;
    // The largest 64-bit value: a seed that passed through a signed or narrower type would not
    // come back the same.
    game.Seed = 18446744073709551615u;
    game.Date = 1798708450;
    game.Report = run::ReportFigures{120, 42, 300, 35, 14, 2};
    game.Exit = 0;
    game.LastEventTime = 185000;
    return game;
}

run::Verdict VerifiedWith(int hits, std::uint64_t time) {
    // Only hits vary; the other figures are fixed, and the rates are not worked out from them. The
    // last value of the replay is time / 55 in whole numbers, so 1000 gives 18, which the
    // broken-line cases below look for in the text.
    run::ReportFigures figures{120, hits, 300, 35, 14, 2};
    return {run::Standing::Verified, {}, run::Replayed{figures, time, time / 55}};
}

TEST(VerdictCache, WhatIsSavedIsReadBackWhole) {
    testsupport::TempDir dir;
    run::VerdictCache cache;
    // The hash begins with a zero digit, which must survive the trip. Parsing refuses a hash that
    // is one digit short.
    cache.Put(0x0123456789abcdefu, GameNamed("2026-12-31_09-14-10.txt"), VerifiedWith(42, 185000));
    // A tab separates the fields of a line, so a tab inside a name must not split the record. The
    // fields after the name are checked below to show it.
    run::KeptGame odd = GameNamed("edited\tname.txt");
    odd.GameAdapter = platform::Adapter::Ega;
    odd.Report.reset();
    odd.Exit.reset();
    odd.Cut = true;
    odd.EndedByQuit = true;
    odd.Daily = "2026-12-31";
    odd.ResumedAt = 77;
    odd.TakenOver = run::TakenOverFrom{"an old game.txt", 400};
    // A start before 1970 is negative and must keep its sign.
    odd.Date = -5;
    cache.Put(7, odd, {run::Standing::NotVerified, "the report says 9 hits, the replay 8", std::nullopt});
    cache.Put(8, GameNamed("cut.txt"), {run::Standing::Unreadable, "cannot run", std::nullopt});
    run::KeptGame spaced = GameNamed("spaced.txt");
    // The words describing a game are separated by spaces, so a day that itself holds spaces
    // cannot be kept as one word.
    spaced.Daily = "not a day";
    cache.Put(9, spaced, VerifiedWith(1, 1));
    // The state folder need not be there yet.
    const std::string path = dir / "state/vrtulnik/verdicts";
    std::string error;
    ASSERT_TRUE(cache.Save(path, error)) << error;

    std::string warning;
    const run::VerdictCache read = run::VerdictCache::Load(path, warning);
    EXPECT_EQ(warning, "");
    // Four verdicts were put in and two come back: those under 8 and 9 are not kept.
    EXPECT_EQ(read.Size(), 2u);
    const std::optional<run::KnownGame> known = read.Find(0x0123456789abcdefu);
    // The checks below read through known and its replay, so the test has to stop here if either
    // is absent.
    ASSERT_TRUE(known && known->Given.Replay);
    const run::Verdict* verified = &known->Given;
    // The folder is dropped when a game is saved; only the file name comes back.
    EXPECT_EQ(known->Game.Path, "2026-12-31_09-14-10.txt");
    EXPECT_EQ(known->Game.Seed, 18446744073709551615u);
    EXPECT_EQ(known->Game.Date, 1798708450);
    EXPECT_EQ(known->Game.Report->Enemies, 120);
    EXPECT_EQ(known->Game.Exit, 0);
    EXPECT_EQ(known->Game.LastEventTime, 185000u);
    EXPECT_FALSE(known->Game.Unfinished());
    EXPECT_FALSE(known->Game.Daily || known->Game.ResumedAt || known->Game.TakenOver);
    EXPECT_EQ(verified->Is, run::Standing::Verified);
    EXPECT_EQ(verified->Replay->Figures.Hits, 42);
    EXPECT_EQ(verified->Replay->Figures.Lives, 2);
    EXPECT_EQ(verified->Replay->GameTime, 185000u);
    const std::optional<run::KnownGame> oddKnown = read.Find(7);
    ASSERT_TRUE(oddKnown);
    const run::Verdict* refused = &oddKnown->Given;
    const run::KeptGame& oddRead = oddKnown->Game;
    EXPECT_EQ(oddRead.GameAdapter, platform::Adapter::Ega);
    EXPECT_FALSE(oddRead.Report || oddRead.Exit);
    EXPECT_TRUE(oddRead.Cut && oddRead.EndedByQuit);
    EXPECT_EQ(oddRead.Daily, "2026-12-31");
    EXPECT_EQ(oddRead.ResumedAt, 77u);
    ASSERT_TRUE(oddRead.TakenOver);
    EXPECT_EQ(oddRead.TakenOver->File, "an old game.txt");
    EXPECT_EQ(oddRead.TakenOver->Frame, 400u);
    EXPECT_EQ(oddRead.Date, -5);
    EXPECT_EQ(refused->Is, run::Standing::NotVerified);
    EXPECT_EQ(refused->Why, "the report says 9 hits, the replay 8");
    EXPECT_FALSE(refused->Replay);
    // A verdict that could not be given is asked for again next time, and so is a game whose day is no word.
    EXPECT_FALSE(read.Find(8));
    EXPECT_FALSE(read.Find(9));
    // The first cache was given four verdicts, yet its text equals that of the two read back. The
    // other two are thus left out when the text is written, not lost while reading it.
    EXPECT_EQ(read.Text(), cache.Text());
    // Nothing but the file itself is left in the folder: the temporary was renamed over it.
    EXPECT_EQ(std::filesystem::directory_iterator(dir / "state/vrtulnik")->path().filename(), "verdicts");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "state/vrtulnik"), {}), 1);
}

// The first occurrence is replaced. If from is absent the test fails, so a change of the file's
// format cannot leave a case below running on an unbroken line unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(VerdictCache, ABrokenLineOrFileIsOneWarningAndTheRestStands) {
    run::VerdictCache good;
    good.Put(1, GameNamed("a.txt"), VerifiedWith(3, 1000));
    good.Put(2, GameNamed("b.txt"), VerifiedWith(4, 2000));
    const std::string text = good.Text();
    const std::string header = text.substr(0, text.find('\n') + 1);
    // Both this line and the header keep their line feed, so the pieces can be joined again in any
    // combination. The cases need the entry for a.txt, put under hash 1, to be the first line.
    const std::string lineOne = text.substr(header.size(), text.find('\n', header.size()) + 1 - header.size());
    const std::string lineTwo = text.substr(header.size() + lineOne.size());
    // A broken line costs only itself: one entry stays and a warning is given. The first line of
    // the file decides about all the rest: after a foreign one the good lines do not count and
    // there is a warning, while the header of another version drops everything silently.
    struct Case {
        const char* why;
        std::string text;
        std::size_t kept;
        bool warned;
    } cases[] = {
        {"whole", text, 2, false},
        {"empty", "", 0, false},
        {"a foreign file", "<html>\n" + lineOne, 0, true},
        {"another version's", "# vrtulnik verdicts 0.0.1\n" + lineOne + lineTwo, 0, false},
        {"a line of garbage", header + "garbage\n" + lineTwo, 1, true},
        {"a hash too short", header + lineOne.substr(1) + lineTwo, 1, true},
        {"figures not numbers", header + Replaced(lineOne, "verified\t1000,", "verified\tx,") + lineTwo, 1, true},
        {"verified without figures", header + Replaced(lineOne, "\t1000,18,120,3,300,35,14,2\t", "\t-\t") + lineTwo, 1, true},
        {"an unknown standing", header + Replaced(lineOne, "\tverified\t", "\tmaybe\t") + lineTwo, 1, true},
        {"the game's words broken", header + Replaced(lineOne, " adapter=vga ", " adapter=cga ") + lineTwo, 1, true},
        {"a word of the game missing", header + Replaced(lineOne, " cut=0", "") + lineTwo, 1, true},
        {"a field missing", header + Replaced(lineOne, "\ta.txt\t", "\t") + lineTwo, 1, true},
        {"a last line cut", header + lineOne + lineTwo.substr(0, 20), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string warning;
        const run::VerdictCache read = run::VerdictCache::Parse(c.text, warning);
        EXPECT_EQ(read.Size(), c.kept);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        // However the text is broken, the warning must fit on one line.
        EXPECT_EQ(warning.find('\n'), std::string::npos);
    }
}

TEST(VerdictCache, AFileThatIsNotThereIsAnEmptyCacheWithoutAWarning) {
    testsupport::TempDir dir;
    // The variable starts out filled to show that Load clears it, so a caller never sees the
    // message of an earlier call.
    std::string warning = "untouched";
    EXPECT_EQ(run::VerdictCache::Load(dir / "missing", warning).Size(), 0u);
    EXPECT_EQ(warning, "");
    // A folder exists but cannot be read as a file. That too gives an empty cache, but with a
    // warning, unlike a path where nothing is.
    EXPECT_EQ(run::VerdictCache::Load(dir.Path(), warning).Size(), 0u);
    EXPECT_NE(warning, "");
}

// Kept verdicts are looked up by this hash. If it came out differently, the entries of existing
// files would no longer be found and their games would have to be replayed.
TEST(VerdictCache, TheHashIsXxh64OfTheWholeText) {
    // XXH64 of "" and of "abc" with seed 0, as the reference implementation gives them.
    EXPECT_EQ(run::ContentHash(""), 0xef46db3751d8e999u);
    EXPECT_EQ(run::ContentHash("abc"), 0x44bc2cf5ad770999u);
}

}  // namespace
