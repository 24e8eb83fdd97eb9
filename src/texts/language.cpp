// SPDX-License-Identifier: MIT
#include "texts/language.hpp"

#include <algorithm>
#include <array>

namespace texts {

namespace {

// A locale name is LANGUAGE[_TERRITORY][.CODESET][@MODIFIER]; only its language says which catalogue.
std::string_view LanguagePart(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("_.@"));
}

// The language of one locale name, or nothing when no catalogue has it ("de", and "C" and "POSIX", which
// are the untranslated messages, English).
std::optional<Language> KnownLanguage(std::string_view locale) {
    const std::string_view part = LanguagePart(locale);
    if (part == "cs") return Language::Czech;
    if (part == "en") return Language::English;
    return std::nullopt;
}

}  // namespace

Language LanguageOfLocale(std::string_view locale) {
    return KnownLanguage(locale).value_or(Language::English);
}

Language LanguageOfVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    const std::array<const char*, 4> values{language, lcAll, lcMessages, lang};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == nullptr || *values[i] == '\0') continue;
        const std::string_view text = values[i];
        if (i != 0) return LanguageOfLocale(text);
        // GNU's LANGUAGE is a list of preferences: the first language there is a catalogue for wins, and a
        // list that names none of them means the messages as written.
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t colon = std::min(text.find(':', at), text.size());
            if (const std::optional<Language> known = KnownLanguage(text.substr(at, colon - at))) return *known;
            at = colon + 1;
        }
        return Language::English;
    }
    return Language::English;
}

std::optional<Language> LanguageNamed(std::string_view name) {
    if (name == "en") return Language::English;
    if (name == "cs") return Language::Czech;
    return std::nullopt;
}

std::string_view LanguageName(Language language) {
    return language == Language::Czech ? "cs" : "en";
}

}  // namespace texts
