// SPDX-License-Identifier: MIT
#pragma once
// The page's keyboard as the PC's: what a key press the page reports gives the game, and whether the
// page's own action for the key is stopped.

#include <optional>
#include <string_view>

#include "platform/hosts/playback_control.hpp"
#include "platform/pc_keys.hpp"

namespace platform {

// The modifier keys held during a key press, as the page's KeyboardEvent reports them.
struct PageModifiers {
    bool Ctrl = false;
    bool Alt = false;
    bool Meta = false;
};

// What one key press on the page comes to.
struct PageKey {
    std::optional<pc::Keystroke> Key;  // nothing: the game does not get this key
    bool StopsDefault = false;         // the page must not also scroll, move the focus or type with it
};

// The key press whose KeyboardEvent.key is key: a control character, an extended key, a printable
// character, or nothing.
PageKey TranslatePageKey(std::string_view key, PageModifiers modifiers);
// What a key (KeyboardEvent.key) does to a recording played back in the page, or nothing for a key that is
// none of its; a key pressed with Ctrl, Alt or Meta stays the browser's (its zoom), which the caller sees to.
std::optional<PlaybackKey> PagePlaybackKey(std::string_view key);

}  // namespace platform
