// SPDX-License-Identifier: MIT
#pragma once
// The window's keyboard as the PC's: what a key SDL reports gives the game. SDL's keycodes and modifier
// bits are passed as the plain integers SDL stores them in, so that no SDL header is needed here.

#include <cstdint>
#include <optional>

#include "platform/hosts/playback_control.hpp"
#include "platform/pc_keys.hpp"

namespace platform {

// The keystroke a key press gives the game (a control character or an extended key), or nothing for a key
// whose character comes as text, or that the PC does not have. modifiers are SDL's KMOD_ bits.
std::optional<pc::Keystroke> SdlKeystroke(std::int32_t keycode, std::uint16_t modifiers);
// The character one byte of typed text gives the game, or nothing for a byte outside printable ASCII or
// text typed while a modifier makes shortcuts. modifiers are SDL's KMOD_ bits.
std::optional<std::uint8_t> SdlTextCharacter(char byte, std::uint16_t modifiers);
// What a key does to a recording played back in the window, or nothing for a key that is none of its.
std::optional<PlaybackKey> SdlPlaybackKey(std::int32_t keycode);

// The window's own keys, which never reach the game.
enum class WindowKey : std::uint8_t {
    Fullscreen,  // Alt+Enter (either Enter), F11: desktop fullscreen on or off
    Screenshot,  // F12, PrintScreen: the screen saved as a picture
    Pause,       // Pause: the game's clock held, or a playback paused
};
// The window's key a key press is, or nothing for a key that may go to the game. modifiers are SDL's KMOD_ bits.
std::optional<WindowKey> SdlWindowKey(std::int32_t keycode, std::uint16_t modifiers);
// True for a key that only modifies others (Shift, Ctrl, Alt, the system keys, the locks): pressed on its
// own it is no key of the player's yet, and may begin one of the desktop's (Alt+Tab).
bool SdlModifierKey(std::int32_t keycode);

}  // namespace platform
