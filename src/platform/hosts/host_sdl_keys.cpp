// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl_keys.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct KeyMapping {
    SDL_Keycode Sym;
    pc::Keystroke Key;
};

constexpr KeyMapping Character(SDL_Keycode sym, std::uint8_t code) {
    return {sym, {EventKind::Key, code}};
}

constexpr KeyMapping Extended(SDL_Keycode sym, std::uint8_t scan) {
    return {sym, {EventKind::Extended, scan}};
}

// Keys that do not arrive as text: control characters and the PC's extended keys.
constexpr KeyMapping KeyTable[] = {
    Character(SDLK_ESCAPE, pc::Esc), Character(SDLK_RETURN, pc::Enter), Character(SDLK_KP_ENTER, pc::Enter),
    Character(SDLK_BACKSPACE, pc::Backspace), Character(SDLK_TAB, pc::Tab),
    Extended(SDLK_UP, pc::Up), Extended(SDLK_DOWN, pc::Down), Extended(SDLK_LEFT, pc::Left),
    Extended(SDLK_RIGHT, pc::Right), Extended(SDLK_HOME, pc::Home), Extended(SDLK_END, pc::End),
    Extended(SDLK_PAGEUP, pc::PgUp), Extended(SDLK_PAGEDOWN, pc::PgDn), Extended(SDLK_INSERT, pc::Ins),
    Extended(SDLK_DELETE, pc::Del),
    Extended(SDLK_F1, pc::F1), Extended(SDLK_F2, pc::F2), Extended(SDLK_F3, pc::F3), Extended(SDLK_F4, pc::F4),
    Extended(SDLK_F5, pc::F5), Extended(SDLK_F6, pc::F6), Extended(SDLK_F7, pc::F7), Extended(SDLK_F8, pc::F8),
    Extended(SDLK_F9, pc::F9), Extended(SDLK_F10, pc::F10),
};

// The keypad with Num Lock off is the PC's second set of cursor keys (with it on, the digits come as text).
constexpr KeyMapping KeypadTable[] = {
    Extended(SDLK_KP_8, pc::Up),   Extended(SDLK_KP_2, pc::Down), Extended(SDLK_KP_4, pc::Left),
    Extended(SDLK_KP_6, pc::Right), Extended(SDLK_KP_7, pc::Home), Extended(SDLK_KP_1, pc::End),
    Extended(SDLK_KP_9, pc::PgUp), Extended(SDLK_KP_3, pc::PgDn), Extended(SDLK_KP_0, pc::Ins),
    Extended(SDLK_KP_PERIOD, pc::Del),
};

template <std::size_t N>
std::optional<pc::Keystroke> Find(const KeyMapping (&table)[N], std::int32_t sym) {
    const KeyMapping* found = std::find_if(std::begin(table), std::end(table),
                                           [sym](const KeyMapping& m) { return m.Sym == sym; });
    if (found == std::end(table)) return std::nullopt;
    return found->Key;
}

}  // namespace

std::optional<pc::Keystroke> SdlKeystroke(std::int32_t keycode, std::uint16_t modifiers) {
    if (const auto key = Find(KeyTable, keycode)) return key;
    if ((modifiers & KMOD_NUM) == 0) {
        if (const auto key = Find(KeypadTable, keycode)) return key;
    }
    // Ctrl with a letter gives its control character, as on the PC.
    if ((modifiers & KMOD_CTRL) != 0 && keycode >= SDLK_a && keycode <= SDLK_z)
        return pc::Keystroke{EventKind::Key, static_cast<std::uint8_t>(keycode - SDLK_a + 1)};
    return std::nullopt;
}

std::optional<std::uint8_t> SdlTextCharacter(char byte, std::uint16_t modifiers) {
    // Ctrl and the left Alt make shortcuts, not text; AltGr (the right Alt on many layouts) makes text.
    if ((modifiers & (KMOD_CTRL | KMOD_LALT)) != 0) return std::nullopt;
    const auto c = static_cast<unsigned char>(byte);
    if (c < 32 || c > 126) return std::nullopt;
    return c;
}

std::optional<PlaybackKey> SdlPlaybackKey(std::int32_t keycode) {
    // The same keys on every layout that has them, the keypad's too.
    switch (keycode) {
    case SDLK_SPACE: return PlaybackKey::PauseResume;
    // Where + needs Shift (a US layout), the key itself is =.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return PlaybackKey::Faster;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return PlaybackKey::Slower;
    case SDLK_RIGHT: return PlaybackKey::Forward;
    case SDLK_LEFT: return PlaybackKey::Back;
    case SDLK_PAGEUP: return PlaybackKey::FarForward;
    case SDLK_PAGEDOWN: return PlaybackKey::FarBack;
    case SDLK_HOME: return PlaybackKey::Start;
    case SDLK_t: return PlaybackKey::TakeOver;
    default: return std::nullopt;
    }
}

std::optional<WindowKey> SdlWindowKey(std::int32_t keycode, std::uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if ((alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) || keycode == SDLK_F11) return WindowKey::Fullscreen;
    if (keycode == SDLK_F12 || keycode == SDLK_PRINTSCREEN) return WindowKey::Screenshot;
    if (keycode == SDLK_PAUSE) return WindowKey::Pause;
    return std::nullopt;
}

bool SdlModifierKey(std::int32_t keycode) {
    switch (keycode) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
        return true;
    default:
        return false;
    }
}

}  // namespace platform
