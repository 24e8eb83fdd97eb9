// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl_keys.hpp"

#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/keystrokes.hpp"

namespace {

using platform::EventKind;
using platform::SdlKeystroke;
using platform::SdlTextCharacter;
using platform::pc::Keystroke;

using support::Char;
using support::Nothing;
using support::Scan;

// SDL's modifier names are enum constants. Giving these a 16-bit type lets them share a braced
// list with a cast KMOD_LCTRL in the loops below, where all elements need one type.
constexpr std::uint16_t NoMods = KMOD_NONE;
constexpr std::uint16_t Num = KMOD_NUM;

struct Case {
    std::string Name;
    SDL_Keycode Sym;
    std::uint16_t Modifiers;
    // An empty value means that the key event yields no keystroke, either because the character
    // comes as a text event or because the key has no counterpart.
    std::optional<Keystroke> Expected;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The modifiers are part of the trace because the same key name appears several times with
        // different ones.
        SCOPED_TRACE(c.Name + " with modifiers " + std::to_string(c.Modifiers));
        EXPECT_EQ(SdlKeystroke(c.Sym, c.Modifiers), c.Expected);
    }
}

TEST(SdlKeys, LettersAndDigitsComeAsTextUnlessCtrlMakesAControlCharacter) {
    // Ctrl with a letter gives its place in the alphabet: a is 1, m is 13, z is 26, whichever Ctrl
    // is held and regardless of Shift or Num Lock. Plain letters must give nothing here, since
    // SdlTextCharacter delivers them and they would otherwise be typed twice.
    Check({
        {"a", SDLK_a, NoMods, Nothing},
        {"z", SDLK_z, KMOD_LSHIFT, Nothing},
        {"digit 1", SDLK_1, NoMods, Nothing},
        {"space", SDLK_SPACE, NoMods, Nothing},
        {"Ctrl+a", SDLK_a, KMOD_LCTRL, Char(1)},
        {"Ctrl+m", SDLK_m, KMOD_RCTRL, Char(13)},
        {"Ctrl+z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Char(26)},
        {"Ctrl+c with Num Lock", SDLK_c, KMOD_LCTRL | Num, Char(3)},
        {"Ctrl+digit", SDLK_5, KMOD_LCTRL, Nothing},
        {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, Nothing},
        {"Alt+a", SDLK_a, KMOD_LALT, Nothing},
    });
}

TEST(SdlKeys, ControlKeysGiveTheirCharacters) {
    // These keys produce no printable text, so the key event has to supply the character.
    // Modifiers do not change it: Ctrl+Esc is still 27 and Shift+Tab still 9.
    Check({
        {"Esc", SDLK_ESCAPE, NoMods, Char(27)},
        {"Ctrl+Esc", SDLK_ESCAPE, KMOD_LCTRL, Char(27)},
        {"Enter", SDLK_RETURN, NoMods, Char(13)},
        {"keypad Enter", SDLK_KP_ENTER, Num, Char(13)},
        {"Backspace", SDLK_BACKSPACE, NoMods, Char(8)},
        {"Tab", SDLK_TAB, KMOD_LSHIFT, Char(9)},
    });
}

struct NamedKey {
    std::string Name;
    SDL_Keycode Sym;
    int Scan;
};

TEST(SdlKeys, CursorKeysAreExtendedWhateverTheModifiers) {
    const NamedKey keys[] = {
        {"Up", SDLK_UP, 72},     {"Down", SDLK_DOWN, 80},      {"Left", SDLK_LEFT, 75},       {"Right", SDLK_RIGHT, 77},
        {"Home", SDLK_HOME, 71}, {"End", SDLK_END, 79},        {"PgUp", SDLK_PAGEUP, 73},     {"PgDn", SDLK_PAGEDOWN, 81},
        {"Ins", SDLK_INSERT, 82}, {"Del", SDLK_DELETE, 83},
    };
    std::vector<Case> cases;
    // Ten keys with three modifier states each make 30 cases, all expecting the same scan code as
    // without modifiers.
    for (const NamedKey& k : keys)
        for (const std::uint16_t modifiers : {NoMods, Num, static_cast<std::uint16_t>(KMOD_LCTRL)})
            cases.push_back({k.Name, k.Sym, modifiers, Scan(k.Scan)});
    Check(cases);
}

TEST(SdlKeys, KeypadIsTheSecondSetOfCursorKeysOnlyWithNumLockOff) {
    // The scan codes are those of the separate cursor keys, so keypad 8 and Up both give 72 and
    // cannot be told apart afterwards.
    const NamedKey keys[] = {
        {"keypad 8", SDLK_KP_8, 72}, {"keypad 2", SDLK_KP_2, 80}, {"keypad 4", SDLK_KP_4, 75},
        {"keypad 6", SDLK_KP_6, 77}, {"keypad 7", SDLK_KP_7, 71}, {"keypad 1", SDLK_KP_1, 79},
        {"keypad 9", SDLK_KP_9, 73}, {"keypad 3", SDLK_KP_3, 81}, {"keypad 0", SDLK_KP_0, 82},
        {"keypad .", SDLK_KP_PERIOD, 83},
    };
    std::vector<Case> cases;
    for (const NamedKey& k : keys) {
        cases.push_back({k.Name, k.Sym, NoMods, Scan(k.Scan)});
        // With Num Lock on the keypad types its digits, which arrive as text.
        cases.push_back({k.Name, k.Sym, Num, Nothing});
    }
    // The 5 stands for no cursor movement, so it gives nothing even with Num Lock off.
    cases.push_back({"keypad 5", SDLK_KP_5, NoMods, Nothing});
    Check(cases);
}

TEST(SdlKeys, FunctionKeysOneToTenAreExtended) {
    const SDL_Keycode keys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5,
                                SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10};
    std::vector<Case> cases;
    // The codes run on without a gap from F1 at 59 to F10 at 68; i counts from 0, hence the i + 1
    // in the name.
    for (int i = 0; i < 10; ++i) cases.push_back({"F" + std::to_string(i + 1), keys[i], NoMods, Scan(59 + i)});
    Check(cases);
}

TEST(SdlKeys, KeysThePcGameDoesNotHaveGiveNothing) {
    // F11, F12 and Print Screen yield no keystroke because the window claims them through
    // SdlWindowKey. Modifier and lock keys pressed alone must not look like typing either.
    Check({
        {"F11", SDLK_F11, NoMods, Nothing},
        {"F12", SDLK_F12, NoMods, Nothing},
        {"Print Screen", SDLK_PRINTSCREEN, NoMods, Nothing},
        {"Shift", SDLK_LSHIFT, KMOD_LSHIFT, Nothing},
        {"Ctrl", SDLK_LCTRL, KMOD_LCTRL, Nothing},
        {"Caps Lock", SDLK_CAPSLOCK, NoMods, Nothing},
        {"Num Lock", SDLK_NUMLOCKCLEAR, Num, Nothing},
        {"keypad +", SDLK_KP_PLUS, NoMods, Nothing},
    });
}

TEST(SdlText, PrintableAsciiIsTypedUnlessCtrlOrTheLeftAltMakesShortcuts) {
    // The accepted bytes run from 32, the space, to 126, the tilde; Tab at 9 and 127 fall just
    // outside. Ctrl on either side and the left Alt suppress the character, while the right Alt
    // lets it through.
    const struct {
        char Byte;
        std::uint16_t Modifiers;
        std::optional<std::uint8_t> Expected;
    } cases[] = {
        {'a', NoMods, 'a'},          {'Z', KMOD_LSHIFT, 'Z'},   {' ', NoMods, 32},
        {'~', NoMods, 126},          {'7', Num, '7'},           {'#', NoMods, '#'},
        // AltGr, the right Alt on many layouts, types characters.
        {'@', KMOD_RALT, '@'},
        {'a', KMOD_LCTRL, std::nullopt}, {'a', KMOD_RCTRL, std::nullopt}, {'a', KMOD_LALT, std::nullopt},
        {'\t', NoMods, std::nullopt},    {'\x7f', NoMods, std::nullopt},
        // The bytes of a character beyond ASCII (here the first of "é" in UTF-8).
        {'\xc3', NoMods, std::nullopt},
    };
    for (const auto& c : cases) {
        // Where char is signed, the byte '\xc3' is negative; the cast makes the trace show 195.
        SCOPED_TRACE(std::to_string(static_cast<unsigned char>(c.Byte)) + " with modifiers " +
                     std::to_string(c.Modifiers));
        EXPECT_EQ(SdlTextCharacter(c.Byte, c.Modifiers), c.Expected);
    }
}

TEST(SdlKeys, APlaybackHasItsKeysOnEveryLayoutAndTheKeypad) {
    using platform::PlaybackKey;
    using platform::SdlPlaybackKey;
    // Faster answers to three keys: on many layouts plus is the shifted equals key, and a key
    // event reports the unshifted one. End, Up, Esc, Pause and a are listed to show that
    // neighbouring keys are not taken by accident.
    const struct {
        SDL_Keycode sym;
        std::optional<PlaybackKey> expected;
    } cases[] = {
        {SDLK_SPACE, PlaybackKey::PauseResume}, {SDLK_PLUS, PlaybackKey::Faster},
        {SDLK_EQUALS, PlaybackKey::Faster},     {SDLK_KP_PLUS, PlaybackKey::Faster},
        {SDLK_MINUS, PlaybackKey::Slower},      {SDLK_KP_MINUS, PlaybackKey::Slower},
        {SDLK_RIGHT, PlaybackKey::Forward},     {SDLK_LEFT, PlaybackKey::Back},
        {SDLK_PAGEUP, PlaybackKey::FarForward}, {SDLK_PAGEDOWN, PlaybackKey::FarBack},
        {SDLK_HOME, PlaybackKey::Start},        {SDLK_END, std::nullopt},
        {SDLK_UP, std::nullopt},                {SDLK_ESCAPE, std::nullopt},
        {SDLK_PAUSE, std::nullopt},             {SDLK_a, std::nullopt},
        {SDLK_t, PlaybackKey::TakeOver},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlPlaybackKey(c.sym), c.expected) << c.sym;
}

TEST(SdlKeys, TheWindowKeepsItsOwnKeysForFullscreenScreenshotsAndThePause) {
    using platform::SdlWindowKey;
    using platform::WindowKey;
    // Enter goes to the window only together with an Alt, on either side and with Num Lock
    // ignored; the same key without it must be left to SdlKeystroke, which turns it into character
    // 13. F11 and F12 keep their meaning with Shift or Ctrl held.
    const struct {
        const char* name;
        SDL_Keycode sym;
        std::uint16_t modifiers;
        std::optional<WindowKey> expected;
    } cases[] = {
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, WindowKey::Fullscreen},
        {"AltGr+Enter", SDLK_RETURN, KMOD_RALT, WindowKey::Fullscreen},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT | Num, WindowKey::Fullscreen},
        {"F11", SDLK_F11, NoMods, WindowKey::Fullscreen},
        {"Shift+F11", SDLK_F11, KMOD_LSHIFT, WindowKey::Fullscreen},
        {"F12", SDLK_F12, NoMods, WindowKey::Screenshot},
        {"PrintScreen", SDLK_PRINTSCREEN, NoMods, WindowKey::Screenshot},
        {"Ctrl+F12", SDLK_F12, KMOD_LCTRL, WindowKey::Screenshot},
        {"Pause", SDLK_PAUSE, NoMods, WindowKey::Pause},
        // Enter alone, or with Ctrl or Shift, is the game's; so are the function keys the PC has.
        {"Enter", SDLK_RETURN, NoMods, std::nullopt},
        {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, std::nullopt},
        {"Shift+keypad Enter", SDLK_KP_ENTER, KMOD_LSHIFT, std::nullopt},
        {"F10", SDLK_F10, NoMods, std::nullopt},
        {"Alt+a", SDLK_a, KMOD_LALT, std::nullopt},
        {"Space", SDLK_SPACE, NoMods, std::nullopt},
        {"Esc", SDLK_ESCAPE, NoMods, std::nullopt},
    };
    // The key's name is added to the message because the table runs without a trace and the key
    // code alone is hard to recognise.
    for (const auto& c : cases) EXPECT_EQ(SdlWindowKey(c.sym, c.modifiers), c.expected) << c.name;
}

TEST(SdlKeys, AModifierOnItsOwnIsNoKeyThatEndsTheLastPicturesHold) {
    // The lock keys count as modifiers along with Shift, Ctrl, Alt and the GUI keys, on both sides
    // where there are two. Tab, Enter and F4 do not, although they often take part in shortcuts.
    const struct {
        SDL_Keycode sym;
        bool modifier;
    } cases[] = {
        {SDLK_LSHIFT, true}, {SDLK_RSHIFT, true}, {SDLK_LCTRL, true},   {SDLK_RCTRL, true},
        {SDLK_LALT, true},   {SDLK_RALT, true},   {SDLK_LGUI, true},    {SDLK_RGUI, true},
        {SDLK_MODE, true},   {SDLK_CAPSLOCK, true}, {SDLK_NUMLOCKCLEAR, true}, {SDLK_SCROLLLOCK, true},
        {SDLK_SPACE, false}, {SDLK_ESCAPE, false}, {SDLK_a, false},     {SDLK_RETURN, false},
        {SDLK_F4, false},    {SDLK_TAB, false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SdlModifierKey(c.sym), c.modifier) << c.sym;
}

}  // namespace
