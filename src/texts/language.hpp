// SPDX-License-Identifier: MIT
#pragma once
// The languages the machine's messages come in, and which one a player's locale asks for. The program looks
// the language up itself, from the variables a locale is named by, so that it needs no locale generated on
// the system (a fresh system has none but C) and chooses the same way on every system and in the page.

#include <optional>
#include <string_view>

namespace texts {

// The languages of the messages; English is the catalogue's own, Czech is written without diacritics.
enum class Language { English, Czech };

// The language a locale name asks for: "cs", "cs_CZ", "cs_CZ.UTF-8", "cs@euro" are Czech; "C", "POSIX",
// an empty name and any language without a catalogue are English.
Language LanguageOfLocale(std::string_view locale);

// The language the locale's variables ask for, each null when unset: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides. LANGUAGE is a list separated by colons ("de:cs"),
// its first language with a catalogue winning; the others are one locale name each. Nothing set is English.
Language LanguageOfVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// The same, from variables(name), the value of the environment variable name or null (as sys::Environment,
// or a plain function): a template, so that the program passes its own function without a wrapper.
template <typename Lookup>
Language LanguageFromEnvironment(const Lookup& variables) {
    return LanguageOfVariables(variables("LANGUAGE"), variables("LC_ALL"), variables("LC_MESSAGES"), variables("LANG"));
}

// The language a command line or a setting names: "en" or "cs"; nothing for any other word.
std::optional<Language> LanguageNamed(std::string_view name);

// The short name of a language: "en" or "cs".
std::string_view LanguageName(Language language);

}  // namespace texts
