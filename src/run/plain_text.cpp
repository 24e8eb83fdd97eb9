#include "run/plain_text.hpp"

#include <cstdio>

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
    const bool cut = text.size() > limit;
    if (cut) text = text.substr(0, limit);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A stray line end or terminal escape in a file name or a value must not break the message apart.
        if (byte < 32 || byte == 127) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    if (cut) out += "...";
    return out;
}

std::string Quoted(std::string_view text) {
    return "'" + Printable(text) + "'";
}

}  // namespace run
