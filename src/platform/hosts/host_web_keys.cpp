// SPDX-License-Identifier: MIT
#include "platform/hosts/host_web_keys.hpp"

namespace platform {

namespace {

struct KeyMapping {
    std::string_view Name;
    pc::Keystroke Key;
};

constexpr KeyMapping Character(std::string_view name, std::uint8_t code) {
    return {name, {EventKind::Key, code}};
}

constexpr KeyMapping Extended(std::string_view name, std::uint8_t scan) {
    return {name, {EventKind::Extended, scan}};
}

// Keys that do not arrive as a printable character: control characters and the PC's extended keys.
constexpr KeyMapping KeyTable[] = {
    Character("Escape", pc::Esc), Character("Enter", pc::Enter), Character("Backspace", pc::Backspace),
    Character("Tab", pc::Tab),
    Extended("ArrowUp", pc::Up), Extended("ArrowDown", pc::Down), Extended("ArrowLeft", pc::Left),
    Extended("ArrowRight", pc::Right), Extended("Home", pc::Home), Extended("End", pc::End),
    Extended("PageUp", pc::PgUp), Extended("PageDown", pc::PgDn), Extended("Insert", pc::Ins),
    Extended("Delete", pc::Del),
    Extended("F1", pc::F1), Extended("F2", pc::F2), Extended("F3", pc::F3), Extended("F4", pc::F4),
    Extended("F5", pc::F5), Extended("F6", pc::F6), Extended("F7", pc::F7), Extended("F8", pc::F8),
    Extended("F9", pc::F9), Extended("F10", pc::F10),
};

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

PageKey TranslatePageKey(std::string_view key, PageModifiers modifiers) {
    // Alt+Enter is the page's fullscreen key, as it is the window's on the desktop.
    if (modifiers.Alt && key == "Enter") return {};
    for (const KeyMapping& m : KeyTable) {
        // Arrows, Tab, Backspace and the function keys would otherwise scroll, move the focus or navigate.
        if (m.Name == key) return {m.Key, true};
    }
    // Any other key that names itself by more than one character (Shift, CapsLock, F11) is not a character.
    if (key.size() != 1) return {};
    const auto c = static_cast<unsigned char>(key[0]);
    if (modifiers.Ctrl && !modifiers.Alt && IsAsciiLetter(c)) {
        // Ctrl with a letter gives its control character, as on the PC; the browser keeps its own shortcuts.
        const auto lower = static_cast<unsigned char>(c | 0x20);
        return {pc::Keystroke{EventKind::Key, static_cast<std::uint8_t>(lower - 'a' + 1)}, false};
    }
    if (modifiers.Ctrl || modifiers.Alt || modifiers.Meta || c < 32 || c > 126) return {};
    return {pc::Keystroke{EventKind::Key, c}, true};
}

std::optional<PlaybackKey> PagePlaybackKey(std::string_view key) {
    if (key == " " || key == "Pause") return PlaybackKey::PauseResume;
    // The keypad's + and - give the same key values.
    if (key == "+" || key == "=") return PlaybackKey::Faster;
    if (key == "-") return PlaybackKey::Slower;
    if (key == "ArrowRight") return PlaybackKey::Forward;
    if (key == "ArrowLeft") return PlaybackKey::Back;
    if (key == "PageUp") return PlaybackKey::FarForward;
    if (key == "PageDown") return PlaybackKey::FarBack;
    if (key == "Home") return PlaybackKey::Start;
    if (key == "t" || key == "T") return PlaybackKey::TakeOver;
    return std::nullopt;
}

}  // namespace platform
