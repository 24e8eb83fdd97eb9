// SPDX-License-Identifier: MIT
#pragma once
// The messages for people in the chosen language. Every message is written in English where it is used, as
// the catalogue's key (its msgid); po/cs.po holds the Czech of each, and the build compiles it into a table
// (catalogue_czech.cpp), so that no catalogue file is looked for at run time. The keywords Tr and Msg mark
// the messages for xgettext (the build's vrtulnik-pot target); `%s` in a message is its next argument, and
// `%N$s` its Nth, for Format.
//
// Never translated: the trace, recordings and their comment lines, verify: lines and --info's keys, which
// are the machine's contract and go through none of this.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "texts/language.hpp"

namespace texts {

// One message and its translation, as the generated table holds them.
struct Translation {
    std::string_view Id;
    std::string_view Text;
};

// The Czech catalogue: every translated message, sorted by Id's bytes (generated from po/cs.po).
std::span<const Translation> CzechCatalogue();

// The language messages are given in from now on; English until it is set.
void SetLanguage(Language language);

// The language messages are given in.
Language CurrentLanguage();

// message in the current language: its translation, or message itself when the catalogue has none.
std::string_view Tr(std::string_view message);

// message in language.
std::string_view TranslationOf(std::string_view message, Language language);

// Marks message for the catalogue where it cannot be translated yet (a table built at compile time); the
// table's reader passes it through Tr.
constexpr std::string_view Msg(std::string_view message) {
    return message;
}

// pattern with each "%s" replaced by the next of args and each "%N$s" by the Nth (from 1); "%%" is "%".
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace texts
