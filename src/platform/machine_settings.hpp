// SPDX-License-Identifier: MIT
#pragma once
// The machine's settings: what the window (or the page) is like, never the game. One table of keys says,
// for each, its name, its kind, its default and where it is kept: the settings file, the page's storage,
// and the command line's option that wins over both for one run. The settings file, the command line, the
// hosts and the page (whose list of keys the web build writes from the rows below) all read it. Pure data.
//
// A new key is a member of MachineSettings and a row of SettingKeys, both here, and its use in the host.
// The web build reads this file as text (web/make_setting_keys.cmake): keep each row a YesNoKey(...) or
// NumberKey(...) call with the key's name and member first, and each member's default written after "=".

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "texts/catalogue.hpp"

namespace platform {

// The value of every key; the defaults are the window as it always was.
struct MachineSettings {
    int Scale = 0;              // 1 to 16, or 0: the largest integer scale that fits the desktop
    bool Fullscreen = false;    // in desktop fullscreen
    bool Capture = false;       // capturing the pointer even where it could be warped
    bool PauseWhenAway = true;  // the game waits while the window has not the focus
    bool HoldClicks = false;    // a button's release is held back until a frame has seen its press
    int MouseSpeed = 100;       // the captured pointer's speed, in percent of the mouse's own motion
    bool Touchpad = false;      // the page's finger moves the pointer by its motion, not to where it is
    int TouchpadSpeed = 100;    // that motion's speed, in percent of the finger's own
    bool Osd = false;           // the status drawn on the picture also where the title bar shows
    int Language = 0;           // the page's messages: 0 as the browser's language, 1 English, 2 Czech
    bool operator==(const MachineSettings&) const = default;
};

// What a key's value is: yes or no, a whole number in the key's range, or one of the key's words (its index).
enum class SettingKind { YesNo, Number, Word };

// Where a key is kept from one run to the next, as bits: a key kept nowhere is the command line's alone.
enum SettingPlace : unsigned {
    KeptNowhere = 0,
    KeptInFile = 1,  // the desktop's settings file
    KeptInPage = 2,  // the page's storage in the browser, for a key only the page lets the player change
};

// The command line's option for a key: for a yes-or-no key it takes no value and says the opposite of the
// default; for a number it takes one from Min to the key's Max.
struct SettingOption {
    std::string_view Name;   // "--scale"; empty for a key the command line does not set
    std::string_view Value;  // how --help writes the value; empty for a yes-or-no key
    std::string_view Help;   // --help's text for it
    int Min = 0;             // the smallest number the option takes (a number's own Min may mean "not set")
};

// One key of the table.
struct SettingKey {
    std::string_view Name;  // in the settings file and the page's storage, and in messages: "pause-when-away"
    SettingKind Kind = SettingKind::YesNo;
    bool MachineSettings::*Flag = nullptr;  // a yes-or-no key's value; null for a number
    int MachineSettings::*Number = nullptr; // a number's value; null for a yes-or-no key
    int Min = 0;                            // a number's range, as kept
    int Max = 1;
    unsigned Kept = KeptNowhere;  // SettingPlace bits
    SettingOption Option;
    std::array<std::string_view, 3> Words{};  // a word's values, the number being its index; else empty
};

// Whether the tables keep --help's texts: a build whose program answers no --help (the page's, built with
// VRTULNIK_HELP_TEXTS=0) leaves them out, so that they are no part of its download.
#ifndef VRTULNIK_HELP_TEXTS
#define VRTULNIK_HELP_TEXTS 1
#endif
inline constexpr bool HelpTextsKept = VRTULNIK_HELP_TEXTS != 0;

// option as a table keeps it: without its --help text where the build keeps none.
constexpr SettingOption AsKept(SettingOption option) {
    if (!HelpTextsKept) option.Help = {};
    return option;
}

// A row for a yes-or-no key.
constexpr SettingKey YesNoKey(std::string_view name, bool MachineSettings::*flag, unsigned kept, SettingOption option) {
    return {name, SettingKind::YesNo, flag, nullptr, 0, 1, kept, AsKept(option)};
}

// A row for a whole number from min to max.
constexpr SettingKey NumberKey(std::string_view name, int MachineSettings::*number, int min, int max, unsigned kept,
                               SettingOption option) {
    return {name, SettingKind::Number, nullptr, number, min, max, kept, AsKept(option)};
}

// A row for a key whose value is one of three words, kept as the word and held as its index (a number from 0
// to 2); the page alone keeps such a key, so it has no option.
constexpr SettingKey WordKey(std::string_view name, int MachineSettings::*number, std::array<std::string_view, 3> words,
                             unsigned kept) {
    return {name, SettingKind::Word, nullptr, number, 0, 2, kept, {}, words};
}

// Every key, in the order the settings file and --help list them.
inline constexpr std::array SettingKeys{
    NumberKey("scale", &MachineSettings::Scale, 0, 16, KeptInFile,
              {"--scale", "N", texts::Msg("window only: integer scale 1 to 16 (else as kept, or fit)"), 1}),
    YesNoKey("fullscreen", &MachineSettings::Fullscreen, KeptInFile,
             {"--fullscreen", "", texts::Msg("window only: start in fullscreen")}),
    YesNoKey("capture", &MachineSettings::Capture, KeptInFile,
             {"--capture", "", texts::Msg("window only: capture the pointer (relative motion)")}),
    // The page's players keep it with a checkbox; on the desktop it is the command line's.
    YesNoKey("hold-clicks", &MachineSettings::HoldClicks, KeptInPage,
             {"--hold-clicks", "", texts::Msg("window only: a release waits until a frame saw the press")}),
    YesNoKey("pause-when-away", &MachineSettings::PauseWhenAway, KeptInFile | KeptInPage,
             {"--no-pause-when-away", "", texts::Msg("window only: play on when the window loses the focus")}),
    // Ten times slower to ten times faster than the mouse itself: beyond that the helicopter cannot be steered.
    NumberKey("mouse-speed", &MachineSettings::MouseSpeed, 10, 1000, KeptNowhere,
              {"--mouse-speed", texts::Msg("PCT"), texts::Msg("window only: with --capture, pointer speed 10-1000 (100)"), 10}),
    // The page's alone, kept by its own controls: a desktop has a mouse.
    YesNoKey("touchpad", &MachineSettings::Touchpad, KeptInPage, {}),
    NumberKey("touchpad-speed", &MachineSettings::TouchpadSpeed, 10, 1000, KeptInPage, {}),
    // Fullscreen shows the status on the picture anyway, where no title bar can be seen.
    YesNoKey("osd", &MachineSettings::Osd, KeptInFile,
             {"--osd", "", texts::Msg("window only: pause and playback status on the picture")}),
    // The page's language; the desktop's comes from the locale, or --language for one run.
    WordKey("language", &MachineSettings::Language, {"auto", "en", "cs"}, KeptInPage),
};

inline constexpr std::size_t SettingCount = SettingKeys.size();

// One yes-or-no per key of SettingKeys, by its index: which keys a source (the command line) gave.
using SettingFlags = std::array<bool, SettingCount>;

// key's value in settings, a yes as 1 and a no as 0.
constexpr int ValueOf(const SettingKey& key, const MachineSettings& settings) {
    return key.Flag != nullptr ? (settings.*key.Flag ? 1 : 0) : settings.*key.Number;
}

// Sets key's value in settings to value (for a yes-or-no key, anything but 0 is a yes).
constexpr void SetValue(const SettingKey& key, MachineSettings& settings, int value) {
    if (key.Flag != nullptr)
        settings.*key.Flag = value != 0;
    else
        settings.*key.Number = value;
}

// key's value when nothing says otherwise.
constexpr int DefaultOf(const SettingKey& key) {
    return ValueOf(key, MachineSettings{});
}

// The index in SettingKeys of the key named name, or nothing.
constexpr std::optional<std::size_t> FindSettingKey(std::string_view name) {
    for (std::size_t i = 0; i < SettingCount; ++i)
        if (SettingKeys[i].Name == name) return i;
    return std::nullopt;
}

// How many keys the command line sets, each by its own option.
constexpr std::size_t SettingOptionCount() {
    std::size_t count = 0;
    for (const SettingKey& key : SettingKeys)
        if (!key.Option.Name.empty()) ++count;
    return count;
}

}  // namespace platform
