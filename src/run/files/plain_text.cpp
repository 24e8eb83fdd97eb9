// SPDX-License-Identifier: MIT
#include "run/files/plain_text.hpp"

namespace run {

DecimalStatus ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty()) return DecimalStatus::NotANumber;
    std::uint64_t result = 0;
    bool tooLarge = false;
    // Every byte is still looked at after an overflow, so that "99999999999999999999x" is not a number
    // rather than too large.
    for (const char c : text) {
        if (c < '0' || c > '9') return DecimalStatus::NotANumber;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (tooLarge) continue;
        if (max < digit || result > (max - digit) / 10) {
            tooLarge = true;
            continue;
        }
        result = result * 10 + digit;
    }
    if (tooLarge) return DecimalStatus::TooLarge;
    value = result;
    return DecimalStatus::Ok;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of text and its code point, or 0 when it is not
// one: a stray continuation byte, a lead byte no sequence has, a sequence cut short, an overlong form, a
// surrogate or a code point past U+10FFFF.
std::size_t Utf8Sequence(std::string_view text, char32_t& point) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        point = (point << 6) | (next & 0x3Fu);
    }
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// Characters that act on a terminal or reorder what follows rather than show: the C1 controls, the
// bidirectional embeddings, overrides, isolates and marks (which can make "gnp.exe" read as "exe.png"), and
// the line and paragraph separators, which some terminals and viewers break a line at.
bool ActsRatherThanShows(char32_t point) {
    return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x2028 && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// Printable's work; with ascii, no byte from 0x80 up is shown as it is.
std::string Shown(std::string_view text, std::size_t limit, bool ascii) {
    constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() < limit ? text.size() : limit);
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // A stray line end or terminal escape in a file name or a value must not break the message apart, nor
        // may a sequence that is no character reach a terminal that would make one of it with what follows; a
        // player's own letters (a Czech folder name) are shown as they are.
        char32_t point = byte;
        std::size_t length = byte < 0x80 ? 1 : ascii ? 0 : Utf8Sequence(text.substr(at), point);
        bool plain = length != 0 && !(point < 0x20 || point == 0x7F || ActsRatherThanShows(point));
        if (length == 0) length = 1;
        const std::size_t width = plain ? length : 4 * length;
        if (out.size() + width > limit) {
            out += "...";
            break;
        }
        for (std::size_t i = at; i < at + length; ++i) {
            if (plain) {
                out += text[i];
            } else {
                const auto b = static_cast<unsigned char>(text[i]);
                out += "\\x";
                out += Hex[b >> 4];
                out += Hex[b & 15u];
            }
        }
        at += length;
    }
    return out;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t limit) {
    return Shown(text, limit, false);
}

std::string PrintableAscii(std::string_view text, std::size_t limit) {
    return Shown(text, limit, true);
}

std::string Quoted(std::string_view text, std::size_t limit) {
    return "'" + Printable(text, limit) + "'";
}

}  // namespace run
