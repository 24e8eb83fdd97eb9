// SPDX-License-Identifier: MIT
#include "platform/hosts/host_web_keys.hpp"

#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/keystrokes.hpp"

namespace {

using platform::EventKind;
using platform::PageModifiers;
using platform::TranslatePageKey;
using platform::pc::Keystroke;

using support::Char;
using support::Nothing;
using support::Scan;

// Tables of key names and modifiers go through TranslatePageKey, which answers with an optional
// keystroke and with whether the page's default action is stopped. The tests of that function
// build rows of Case and hand them to Check, which compares both answers. The playback test takes
// another path: PagePlaybackKey gets the name alone and gives a command or nothing. No state
// passes from one test to another.
constexpr PageModifiers NoMods{};
constexpr PageModifiers Ctrl{.Ctrl = true};
constexpr PageModifiers Alt{.Alt = true};
constexpr PageModifiers Meta{.Meta = true};
constexpr PageModifiers CtrlAlt{.Ctrl = true, .Alt = true};

struct Case {
    std::string Key;
    PageModifiers Modifiers;
    std::optional<Keystroke> Expected;
    // Kept apart from Expected because the two can differ: Ctrl with "a" gives character 1 and
    // still leaves the default alone.
    bool StopsDefault;
};

// Each name brings its own leading space, so the text can follow the quoted key: CtrlAlt gives "
// Ctrl Alt", NoMods an empty string.
std::string Describe(const PageModifiers& m) {
    return std::string(m.Ctrl ? " Ctrl" : "") + (m.Alt ? " Alt" : "") + (m.Meta ? " Meta" : "");
}

// EXPECT lets the remaining rows run after a mismatch, and the trace, which lasts for one turn of
// the loop, tells which row failed.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("key \"" + c.Key + "\"" + Describe(c.Modifiers));
        const platform::PageKey got = TranslatePageKey(c.Key, c.Modifiers);
        EXPECT_EQ(got.Key, c.Expected);
        EXPECT_EQ(got.StopsDefault, c.StopsDefault);
    }
}

// Space (32) and tilde (126) are the two ends of printable ASCII, so these rows pin the range's
// limits.
TEST(PageKeys, PrintableCharactersAreTypedAsThemselves) {
    Check({
        {"a", NoMods, Char('a'), true},
        {"A", NoMods, Char('A'), true},
        {"z", NoMods, Char('z'), true},
        {"0", NoMods, Char('0'), true},
        {"9", NoMods, Char('9'), true},
        {" ", NoMods, Char(32), true},
        {"~", NoMods, Char(126), true},
        {"#", NoMods, Char('#'), true},
    });
}

// The code is the letter's place in the alphabet, whatever its case: "m" is the 13th, so Ctrl+M
// gives 13, as Enter does, but without stopping the default.
TEST(PageKeys, CtrlWithALetterGivesItsControlCharacterAndLeavesTheShortcutToTheBrowser) {
    Check({
        {"a", Ctrl, Char(1), false},
        {"A", Ctrl, Char(1), false},
        {"m", Ctrl, Char(13), false},
        {"z", Ctrl, Char(26), false},
        {"Z", Ctrl, Char(26), false},
        // Ctrl with anything else, and Alt or Meta with a character, type nothing.
        {"1", Ctrl, Nothing, false},
        {"[", Ctrl, Nothing, false},
        {"a", CtrlAlt, Nothing, false},
        {"a", Alt, Nothing, false},
        {"a", Meta, Nothing, false},
    });
}

TEST(PageKeys, ControlKeysGiveTheirCharacters) {
    Check({
        {"Escape", NoMods, Char(27), true},
        {"Enter", NoMods, Char(13), true},
        {"Enter", Ctrl, Char(13), true},
        {"Backspace", NoMods, Char(8), true},
        {"Tab", NoMods, Char(9), true},
        // Alt+Enter is left to the page, which makes it its fullscreen key.
        {"Enter", Alt, Nothing, false},
    });
}

TEST(PageKeys, CursorAndFunctionKeysAreExtendedWhateverTheModifiers) {
    const std::vector<std::pair<std::string, int>> keys = {
        {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77}, {"Home", 71},
        {"End", 79},     {"PageUp", 73},    {"PageDown", 81},  {"Insert", 82},     {"Delete", 83},
        {"F1", 59},      {"F2", 60},        {"F3", 61},        {"F4", 62},         {"F5", 63},
        {"F6", 64},      {"F7", 65},        {"F8", 66},        {"F9", 67},         {"F10", 68},
    };
    std::vector<Case> cases;
    // Twenty keys with three modifier sets make 60 rows. Alt silences a character, but "ArrowUp"
    // with Alt must still give scan code 72.
    for (const auto& [key, scan] : keys)
        for (const PageModifiers& m : {NoMods, Ctrl, Alt})
            cases.push_back({key, m, Scan(scan), true});
    Check(cases);
}

// Names match by exact case, so "arrowup" is unknown. The lone byte \xe9 is as long as a printable
// key, so length alone cannot decide.
TEST(PageKeys, KeysThePcGameDoesNotHaveGiveNothingAndKeepTheirDefault) {
    Check({
        {"F11", NoMods, Nothing, false},
        {"F12", NoMods, Nothing, false},
        {"Shift", NoMods, Nothing, false},
        {"Control", Ctrl, Nothing, false},
        {"CapsLock", NoMods, Nothing, false},
        {"Dead", NoMods, Nothing, false},
        {"Unidentified", NoMods, Nothing, false},
        {"arrowup", NoMods, Nothing, false},
        {"", NoMods, Nothing, false},
        {"\x7f", NoMods, Nothing, false},
        // A character beyond ASCII is more than one byte in UTF-8.
        {"\xc3\xa9", NoMods, Nothing, false},
        {"\xe9", NoMods, Nothing, false},
    });
}

TEST(PageKeys, APlaybackHasTheWindowsKeysAndNoOthers) {
    using platform::PagePlaybackKey;
    using platform::PlaybackKey;
    const struct {
        std::string_view key;
        std::optional<PlaybackKey> expected;
    } cases[] = {
        {" ", PlaybackKey::PauseResume},  {"Pause", PlaybackKey::PauseResume}, {"+", PlaybackKey::Faster},
        {"=", PlaybackKey::Faster},       {"-", PlaybackKey::Slower},          {"ArrowRight", PlaybackKey::Forward},
        {"ArrowLeft", PlaybackKey::Back}, {"PageUp", PlaybackKey::FarForward}, {"PageDown", PlaybackKey::FarBack},
        {"Home", PlaybackKey::Start},     {"End", std::nullopt},               {"ArrowUp", std::nullopt},
        {"Escape", std::nullopt},         {"a", std::nullopt},                 {"Spacebar", std::nullopt},
        {"t", PlaybackKey::TakeOver},     {"T", PlaybackKey::TakeOver},
    };
    // The key is streamed into the failure message because this loop sets no trace.
    for (const auto& c : cases) EXPECT_EQ(PagePlaybackKey(c.key), c.expected) << c.key;
}

}  // namespace
