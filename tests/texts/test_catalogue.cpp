// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "support/in_language.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace texts {
namespace {

TEST(Catalogue, EnglishIsTheMessageItselfAndCzechItsTranslation) {
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(Tr("unknown option %s"), "unknown option %s");
    EXPECT_EQ(TranslationOf("unknown option %s", Language::Czech), "neznama volba %s");
    {
        const testsupport::InLanguage czech(Language::Czech);
        EXPECT_EQ(Tr("unknown option %s"), "neznama volba %s");
        EXPECT_EQ(Tr("Paused"), "Pauza");
        // A message the catalogue lacks shows as written.
        EXPECT_EQ(Tr("no such message in the catalogue"), "no such message in the catalogue");
    }
    EXPECT_EQ(Tr("Paused"), "Paused");
}

// The generated table is sorted by its keys' bytes, which the lookup's binary search needs, and holds
// no message twice and no empty translation.
TEST(Catalogue, TheCzechTableIsSortedAndWhole) {
    const auto table = CzechCatalogue();
    ASSERT_GT(table.size(), 50u);
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].Id, table[i].Id) << table[i].Id;
    for (const Translation& entry : table) {
        EXPECT_FALSE(entry.Text.empty()) << entry.Id;
        EXPECT_EQ(TranslationOf(entry.Id, Language::Czech), entry.Text);
        // Without diacritics: the Czech is plain ASCII, as the console and the game's own font show it.
        EXPECT_TRUE(std::all_of(entry.Text.begin(), entry.Text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 128; }))
            << entry.Text;
    }
}

TEST(Catalogue, FormatPutsTheArgumentsInTheirPlaces) {
    const struct {
        const char* Pattern;
        const char* Expected;
    } cases[] = {
        {"%s: %s is not %s", "a: b is not c"},
        {"%2$s before %1$s", "b before a"},
        {"100%% of %s", "100% of a"},
        {"no arguments", "no arguments"},
        {"%s %s %s %s", "a b c "},  // one too many: nothing
        {"ends in %", "ends in %"},
        {"%d stays", "%d stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.Pattern, {"a", "b", "c"}), c.Expected) << c.Pattern;
}

TEST(Catalogue, TheSystemsReasonsInTheMessagesLanguage) {
    EXPECT_EQ(ErrorText(ENOENT), std::strerror(ENOENT));
    const testsupport::InLanguage czech(Language::Czech);
    EXPECT_EQ(ErrorText(ENOENT), "Soubor nebo adresar neexistuje");
    EXPECT_EQ(ErrorText(ENOSPC), "Na zarizeni neni misto");
    // A reason the catalogue has not is the C library's.
    EXPECT_EQ(ErrorText(EDOM), std::strerror(EDOM));
}

}  // namespace
}  // namespace texts
