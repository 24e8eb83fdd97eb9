// SPDX-License-Identifier: MIT
#include "texts/catalogue.hpp"

#include <algorithm>

namespace texts {

namespace {

// One language for the whole program: it is chosen once at the start, before any message is written.
Language current = Language::English;

}  // namespace

void SetLanguage(Language language) {
    current = language;
}

Language CurrentLanguage() {
    return current;
}

std::string_view TranslationOf(std::string_view message, Language language) {
    if (language == Language::English) return message;
    const std::span<const Translation> table = CzechCatalogue();
    const auto found = std::lower_bound(table.begin(), table.end(), message,
                                        [](const Translation& entry, std::string_view id) { return entry.Id < id; });
    if (found == table.end() || found->Id != message) return message;
    return found->Text;
}

std::string_view Tr(std::string_view message) {
    return TranslationOf(message, current);
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    const std::string_view* values = args.begin();
    std::string text;
    text.reserve(pattern.size() + 32);
    std::size_t next = 0;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c != '%' || at + 1 == pattern.size()) {
            text += c;
            continue;
        }
        const char after = pattern[at + 1];
        if (after == '%') {
            text += '%';
            ++at;
        } else if (after == 's') {
            if (next < args.size()) text += values[next];
            ++next;
            ++at;
        } else if (after >= '1' && after <= '9' && pattern.substr(at + 2, 2) == "$s") {
            // A translation may put the arguments in another order than the English does.
            const auto index = static_cast<std::size_t>(after - '1');
            if (index < args.size()) text += values[index];
            at += 3;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace texts
