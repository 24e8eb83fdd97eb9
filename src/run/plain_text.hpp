#pragma once
// Small text helpers shared by the readers of the command line and of scripts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace run {

enum class DecimalStatus { Ok, NotANumber, TooLarge };

// Reads plain decimal digits (no sign, no blanks, no prefix) into value when it is at most max;
// a longer number is TooLarge, never wrapped.
DecimalStatus ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value);

// Outside text made fit for a one-line message: control bytes as \xNN, cut to limit bytes with "...".
std::string Printable(std::string_view text, std::size_t limit = 48);

// Printable(text) in single quotes.
std::string Quoted(std::string_view text);

}  // namespace run
