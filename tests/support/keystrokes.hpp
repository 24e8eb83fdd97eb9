// SPDX-License-Identifier: MIT
#pragma once
// Keystrokes in the key translators' tables: how a case names what the game should get, and how a
// failed expectation shows it ("char 27" or "scan 72").

#include <cstdint>
#include <optional>
#include <ostream>

#include "platform/pc_keys.hpp"

namespace platform::pc {

inline void PrintTo(const Keystroke& k, std::ostream* os) {
    *os << (k.Kind == EventKind::Extended ? "scan " : "char ") << static_cast<int>(k.Code);
}

}  // namespace platform::pc

namespace support {

// The game gets the character code.
inline std::optional<platform::pc::Keystroke> Char(int code) {
    return platform::pc::Keystroke{platform::EventKind::Key, static_cast<std::uint8_t>(code)};
}
// The game gets the extended key with this scan code.
inline std::optional<platform::pc::Keystroke> Scan(int code) {
    return platform::pc::Keystroke{platform::EventKind::Extended, static_cast<std::uint8_t>(code)};
}
// The game gets nothing.
inline const std::optional<platform::pc::Keystroke> Nothing;

}  // namespace support
