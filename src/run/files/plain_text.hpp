// SPDX-License-Identifier: MIT
#pragma once
// Small text helpers shared by the readers of the command line and of scripts, and by every message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace run {

enum class DecimalStatus { Ok, NotANumber, TooLarge };

// Reads plain decimal digits (no sign, no blanks, no prefix) into value when it is at most max;
// a longer number is TooLarge, never wrapped.
DecimalStatus ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value);

// How much of a value a message shows by default: a number, a name, the start of a line.
inline constexpr std::size_t ValueLimit = 48;
// How much of a file name a message shows: any sane path whole, never a stray megabyte.
inline constexpr std::size_t PathLimit = 256;

// Outside text made fit for a one-line message, a name or a value: well-formed UTF-8 as it is; as \xNN each
// byte of a control (C0, DEL, C1 also when written in UTF-8), of a bidirectional embedding, override, isolate
// or mark, of a line or paragraph separator, and of anything that is no UTF-8 (overlong, a surrogate, past
// U+10FFFF, cut short); the result cut to at most limit bytes (a character or an escape never split), followed
// by "..." when anything was left out.
std::string Printable(std::string_view text, std::size_t limit = ValueLimit);

// For the lines of the machine interface, which stay ASCII (a recording's comments): as Printable, but every
// byte from 0x80 up is \xNN too.
std::string PrintableAscii(std::string_view text, std::size_t limit = ValueLimit);

// Printable(text, limit) in single quotes.
std::string Quoted(std::string_view text, std::size_t limit = ValueLimit);

}  // namespace run
