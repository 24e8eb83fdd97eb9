// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "texts/language.hpp"

namespace texts {
namespace {

// The locale's variables as a table; a name not in it is unset.
auto From(const std::map<std::string, std::string>& values) {
    // The map is captured by value, so the pointers handed out stay good as long as this lambda
    // does. An empty value gives a pointer to "", not null, which keeps empty and unset apart for
    // the code under test.
    return [values](const char* name) -> const char* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    };
}

TEST(Language, TheFirstVariableSetAndNotEmptyDecides) {
    using L = Language;
    // The cases fix the precedence: LANGUAGE, LC_ALL, LC_MESSAGES, then LANG. LANGUAGE is a list
    // read from the left: in de_AT:en_US:cs the English entry ends the search before cs, while
    // de:fr gives English without falling back to the Czech LANG.
    const struct {
        std::map<std::string, std::string> Variables;
        Language Expected;
    } cases[] = {
        {{}, L::English},
        {{{"LANG", "C"}}, L::English},
        {{{"LANG", "POSIX"}}, L::English},
        {{{"LANG", "C.UTF-8"}}, L::English},
        {{{"LANG", "cs_CZ.UTF-8"}}, L::Czech},
        {{{"LANG", "cs_CZ"}}, L::Czech},
        {{{"LANG", "cs"}}, L::Czech},
        {{{"LANG", "cs@euro"}}, L::Czech},
        {{{"LANG", "cs.UTF-8"}}, L::Czech},
        {{{"LANG", "sk_SK.UTF-8"}}, L::English},
        {{{"LANG", "en_GB.UTF-8"}}, L::English},
        {{{"LANG", "csb_PL"}}, L::English},  // Kashubian, not Czech
        {{{"LANG", "cs_CZ.UTF-8"}, {"LC_MESSAGES", "C"}}, L::English},
        {{{"LANG", "C"}, {"LC_MESSAGES", "cs_CZ.UTF-8"}}, L::Czech},
        {{{"LC_MESSAGES", "cs_CZ.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, L::English},
        {{{"LC_ALL", "cs_CZ.UTF-8"}, {"LANGUAGE", "en"}}, L::English},
        {{{"LANG", "C"}, {"LANGUAGE", "cs"}}, L::Czech},
        {{{"LANG", "cs_CZ.UTF-8"}, {"LANGUAGE", ""}}, L::Czech},  // empty is as unset
        {{{"LANG", "cs_CZ.UTF-8"}, {"LC_ALL", ""}}, L::Czech},
        {{{"LANGUAGE", "de:cs:en"}}, L::Czech},                   // the first with a catalogue
        {{{"LANGUAGE", "de_AT:en_US:cs"}}, L::English},
        {{{"LANGUAGE", "de:fr"}, {"LANG", "cs_CZ.UTF-8"}}, L::English},  // a list that names none
        {{{"LANGUAGE", ":cs"}}, L::Czech},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.Variables) shown += name + "=" + value + " ";
        // Names the case in a failure's message, as the expectation alone would not show which
        // variables were set; it lasts until the end of this turn of the loop.
        SCOPED_TRACE(shown);
        EXPECT_EQ(LanguageFromEnvironment(From(c.Variables)), c.Expected);
    }
    // Null stands for an unset variable, so this is the empty table's case without a lookup
    // function.
    EXPECT_EQ(LanguageOfVariables(nullptr, nullptr, nullptr, nullptr), Language::English);
}

TEST(Language, NamesOnTheCommandLineAndInSettings) {
    EXPECT_EQ(LanguageNamed("en"), Language::English);
    EXPECT_EQ(LanguageNamed("cs"), Language::Czech);
    // The match is exact: cs_CZ, good in the environment, is no name here, nor is cs in capitals.
    for (const char* other : {"", "CS", "cs_CZ", "cz", "de", "auto"}) EXPECT_FALSE(LanguageNamed(other)) << other;
    EXPECT_EQ(LanguageName(Language::English), "en");
    EXPECT_EQ(LanguageName(Language::Czech), "cs");
}

}  // namespace
}  // namespace texts
