// SPDX-License-Identifier: MIT
#pragma once
// The command line: the machine the game runs on, never the rules of the game.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/adapter.hpp"
#include "platform/machine_settings.hpp"
#include "texts/language.hpp"

namespace run {

// Everything the command line can say; an option not given keeps its default here.
struct Options {
    platform::Adapter Adapter = platform::Adapter::Vga;
    bool AdapterGiven = false;  // true when --adapter was given, so that a script's header may not differ
    bool Headless = false;
    std::optional<std::string> ScriptPath;
    bool AllowCut = false;  // a recording cut short by a crash replays up to its cut
    std::optional<std::uint64_t> Seed;
    std::optional<std::uint64_t> Frames;
    std::optional<std::string> TracePath;
    std::optional<std::string> ScreenshotPath;
    std::vector<std::pair<std::uint64_t, std::string>> Shots;  // (frame, file) in command-line order
    std::optional<std::string> RecordPath;
    std::optional<std::string> VerifyPath;
    std::optional<std::string> GifPath;
    int GifScale = 0;  // 0: not given, which is 1
    std::optional<std::uint64_t> GifHoldHundredths;  // --gif-hold: the last image's least hold; not given, 3 s
    std::optional<std::uint64_t> GifMaxBytes;        // --gif-max-bytes: the file's largest size; not given, 256 MiB
    // The window's settings the command line gives (--scale, --fullscreen, ...: the options of the keys of
    // platform::SettingKeys); a key it does not give keeps its default here.
    platform::MachineSettings Window;
    platform::SettingFlags WindowGiven{};  // which keys the command line gave, by their index in SettingKeys
    bool NoConfig = false;       // the settings file is neither read nor written
    bool NoKeep = false;         // the game played in the window is not kept
    bool Resume = false;         // --resume: the last unfinished kept game goes on
    std::optional<std::string> ResumeFromPath;  // --resume-from: this unfinished recording goes on
    std::optional<std::string> InfoPath;  // --info: say what this script or recording holds, start no game
    // --check: replay these recordings, one machine line each; views of the arguments, which live as long as
    // the run.
    std::vector<std::string_view> CheckPaths;
    std::optional<std::string> VerifyAllPath;  // --verify-all: replay every recording in this folder
    bool Daily = false;  // --daily: the seed of today's date
    bool Scores = false;  // --scores: print the table of the kept games (or play an entry, or export it)
    std::optional<std::string> DailyDate;    // --scores --daily DATE: the day whose table is shown
    std::optional<std::uint64_t> PlayEntry;  // --play: the entry of the table to play back, from 1
    std::optional<std::string> ExportPath;   // --export: the folder the table is written to as a page
    std::optional<std::string> SitePath;     // --site: the built page copied beside it
    std::optional<texts::Language> Language;  // --language: the messages' language, over the locale's
    bool Help = false;
    bool Version = false;
};

// Ok with the options, or the one line to print on stderr ("vrtulnik: ... (see --help)").
struct OptionsResult {
    bool Ok = false;
    Options Value;
    std::string Error;
};

// The language the first good --language among args asks for, if any: read before the parser, so that its
// own complaints are in that language.
std::optional<texts::Language> LanguageAsked(std::span<const std::string_view> args);

// Parses the arguments after the program name; "--name value" and "--name=value" are the same. A window's
// option with --headless is refused, and so is any other option with --info.
OptionsResult ParseOptions(std::span<const std::string_view> args);
// One option as --help and the manual page name it: "--name", its one-letter spelling, how its value is written.
struct OptionName {
    std::string_view Name;
    std::string_view Short;  // empty when there is none
    std::string_view Value;  // empty for an option that takes no value
};

// Every option the parser accepts, in the order --help lists them.
std::vector<OptionName> OptionNames();
// The text --help prints: usage, the options, the controls and the exit codes.
std::string HelpText();
// The text --version prints.
std::string VersionText();

}  // namespace run
