// SPDX-License-Identifier: MIT
#include "run/scores/verdict_cache.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

run::Verdict VerifiedWith(int hits, std::uint64_t time) {
    run::ReportFigures figures{120, hits, 300, 35, 14, 2};
    return {run::Standing::Verified, {}, run::Replayed{figures, time, time / 55}};
}

TEST(VerdictCache, WhatIsSavedIsReadBackWhole) {
    testsupport::TempDir dir;
    run::VerdictCache cache;
    cache.Put(0x0123456789abcdefu, "2026-12-31_09-14-10.txt", VerifiedWith(42, 185000));
    cache.Put(7, "edited\tname.txt", {run::Standing::NotVerified, "the report says 9 hits, the replay 8", std::nullopt});
    cache.Put(8, "cut.txt", {run::Standing::Unreadable, "cannot run", std::nullopt});
    // The state folder need not be there yet.
    const std::string path = dir / "state/vrtulnik/verdicts";
    std::string error;
    ASSERT_TRUE(cache.Save(path, error)) << error;

    std::string warning;
    const run::VerdictCache read = run::VerdictCache::Load(path, warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(read.Size(), 2u);
    const std::optional<run::Verdict> verified = read.Find(0x0123456789abcdefu);
    ASSERT_TRUE(verified && verified->Replay);
    EXPECT_EQ(verified->Is, run::Standing::Verified);
    EXPECT_EQ(verified->Replay->Figures.Hits, 42);
    EXPECT_EQ(verified->Replay->Figures.Lives, 2);
    EXPECT_EQ(verified->Replay->GameTime, 185000u);
    const std::optional<run::Verdict> refused = read.Find(7);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Is, run::Standing::NotVerified);
    EXPECT_EQ(refused->Why, "the report says 9 hits, the replay 8");
    EXPECT_FALSE(refused->Replay);
    // A verdict that could not be given is asked for again next time.
    EXPECT_FALSE(read.Find(8));
    EXPECT_EQ(read.Text(), cache.Text());
    // Nothing but the file itself is left in the folder: the temporary was renamed over it.
    EXPECT_EQ(std::filesystem::directory_iterator(dir / "state/vrtulnik")->path().filename(), "verdicts");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "state/vrtulnik"), {}), 1);
}

TEST(VerdictCache, ABrokenLineOrFileIsOneWarningAndTheRestStands) {
    run::VerdictCache good;
    good.Put(1, "a.txt", VerifiedWith(3, 1000));
    good.Put(2, "b.txt", VerifiedWith(4, 2000));
    const std::string text = good.Text();
    const std::string header = text.substr(0, text.find('\n') + 1);
    const std::string lineOne = text.substr(header.size(), text.find('\n', header.size()) + 1 - header.size());
    const std::string lineTwo = text.substr(header.size() + lineOne.size());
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
        {"figures not numbers", header + "0000000000000003\tverified\t1,2,x,4,5,6,7,8\tc\t\n" + lineTwo, 1, true},
        {"verified without figures", header + "0000000000000003\tverified\t-\tc\t\n" + lineTwo, 1, true},
        {"an unknown standing", header + "0000000000000003\tmaybe\t-\tc\t\n" + lineTwo, 1, true},
        {"a last line cut", header + lineOne + lineTwo.substr(0, 20), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string warning;
        const run::VerdictCache read = run::VerdictCache::Parse(c.text, warning);
        EXPECT_EQ(read.Size(), c.kept);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos);
    }
}

TEST(VerdictCache, AFileThatIsNotThereIsAnEmptyCacheWithoutAWarning) {
    testsupport::TempDir dir;
    std::string warning = "untouched";
    EXPECT_EQ(run::VerdictCache::Load(dir / "missing", warning).Size(), 0u);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(run::VerdictCache::Load(dir.Path(), warning).Size(), 0u);
    EXPECT_NE(warning, "");
}

TEST(VerdictCache, TheHashIsXxh64OfTheWholeText) {
    // XXH64 of "" and of "abc" with seed 0, as the reference implementation gives them.
    EXPECT_EQ(run::ContentHash(""), 0xef46db3751d8e999u);
    EXPECT_EQ(run::ContentHash("abc"), 0x44bc2cf5ad770999u);
}

}  // namespace
