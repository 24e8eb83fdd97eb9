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

std::string Printable(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(text.size() < limit ? text.size() : limit);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A stray line end or terminal escape in a file name or a value must not break the message apart,
        // nor may half of a character whose other half was cut off; so every byte outside ASCII is spelled out.
        const bool plain = byte >= 0x20 && byte < 0x7F;
        const std::size_t width = plain ? 1 : 4;
        if (out.size() + width > limit) {
            out += "...";
            break;
        }
        if (plain) {
            out += c;
        } else {
            constexpr char Hex[] = "0123456789abcdef";
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 15u];
        }
    }
    return out;
}

std::string Quoted(std::string_view text, std::size_t limit) {
    return "'" + Printable(text, limit) + "'";
}

}  // namespace run
