// SPDX-License-Identifier: MIT
#include "run/options/options.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "run/images/gif_encoder.hpp"
#include "run/options/help_controls.hpp"
#include "run/files/plain_text.hpp"

namespace run {

namespace {

constexpr std::uint64_t MaxSeed = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t MaxFrame = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t MaxScale = 16;
constexpr std::uint64_t MaxClipScale = MaxGifScale;
// Ten times slower to ten times faster than the mouse itself: beyond that the helicopter cannot be steered.
constexpr std::uint64_t MinMouseSpeed = 10;
constexpr std::uint64_t MaxMouseSpeed = 1000;
// Where --help starts the text of each option and control.
constexpr std::size_t HelpColumn = 22;

enum class Id {
    Adapter, Headless, Script, AllowCut, Seed, Frames, Trace, Screenshot, Shot, Record, Verify,
    Scale, Fullscreen, Capture, HoldClicks, NoPauseWhenAway, MouseSpeed, NoConfig, Help, Version,
    Info, Gif, GifScale,
};

// Where an option makes sense: a window's options mean nothing to a run without one.
enum class Scope { AnyRun, WindowOnly };

struct OptionSpec {
    Id Option;
    std::string_view Name;
    std::string_view Value;  // how --help writes the value; empty for an option that takes none
    std::string_view Help;
    Scope Where = Scope::AnyRun;
    std::string_view Short = {};  // the one-letter spelling, when there is one
};

// The one list of options: the parser and --help both read it, so they cannot disagree.
constexpr std::array<OptionSpec, 23> OptionTable{{
    {Id::Adapter, "--adapter", "vga|ega", "vga 640x480 (the default) or ega 640x350"},
    {Id::Headless, "--headless", "", "no window: virtual clock, input only from --script"},
    {Id::Script, "--script", "FILE", "input events by game time; in a window, a replay"},
    {Id::AllowCut, "--allow-cut", "", "replay a recording cut short (NAME.part) up to its cut"},
    {Id::Seed, "--seed", "N", "seed with N (0 to 4294967295) instead of the clock"},
    {Id::Frames, "--frames", "N", "quit right after frame N (1 to 18446744073709551615)"},
    {Id::Trace, "--trace", "FILE", "write the trace of every frame (JSON Lines); - is stdout"},
    {Id::Screenshot, "--screenshot", "FILE", "write the screen as PNG as last seen (after the report)"},
    {Id::Shot, "--shot", "N:FILE", "write the screen as PNG after frame N; may repeat"},
    {Id::Record, "--record", "FILE", "record the input as a script with seed and adapter"},
    {Id::Verify, "--verify", "TRACE", "compare the trace with TRACE; exit 3 if they differ"},
    {Id::Gif, "--gif", "FILE", "write the run as an animated GIF, in game time"},
    {Id::GifScale, "--gif-scale", "N", "with --gif: pixel size 1 to 8 (1); EGA's rows doubled"},
    {Id::Info, "--info", "FILE", "say what a recording or script holds; starts no game"},
    {Id::Scale, "--scale", "N", "window only: integer scale 1 to 16 (else as kept, or fit)", Scope::WindowOnly},
    {Id::Fullscreen, "--fullscreen", "", "window only: start in fullscreen", Scope::WindowOnly},
    {Id::Capture, "--capture", "", "window only: capture the pointer (relative motion)", Scope::WindowOnly},
    {Id::HoldClicks, "--hold-clicks", "", "window only: a release waits until a frame saw the press",
     Scope::WindowOnly},
    {Id::NoPauseWhenAway, "--no-pause-when-away", "", "window only: play on when the window loses the focus",
     Scope::WindowOnly},
    {Id::MouseSpeed, "--mouse-speed", "PCT", "window only: captured pointer's speed, 10 to 1000 (100)",
     Scope::WindowOnly},
    {Id::NoConfig, "--no-config", "", "window only: neither read nor write the settings file", Scope::WindowOnly},
    {Id::Help, "--help", "", "print this help and exit", Scope::AnyRun, "-h"},
    {Id::Version, "--version", "", "print the version and exit"},
}};

const OptionSpec* FindSpec(std::string_view name) {
    for (const OptionSpec& s : OptionTable)
        if (s.Name == name || (!s.Short.empty() && s.Short == name)) return &s;
    return nullptr;
}

std::string Complaint(std::string_view what) {
    return "vrtulnik: " + std::string(what) + " (see --help)";
}

std::string BadValue(const OptionSpec& entry, std::string_view value, std::string_view expected) {
    return Complaint(std::string(entry.Name) + ": " + Quoted(value) + " is not " + std::string(expected));
}

bool WholeNumber(std::string_view text, std::uint64_t min, std::uint64_t max, std::uint64_t& value) {
    return ParseDecimal(text, max, value) == DecimalStatus::Ok && value >= min;
}

std::string RangeText(std::uint64_t min, std::uint64_t max) {
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// Stores one option's value; returns the complaint, or an empty string when the value is good.
std::string Apply(const OptionSpec& entry, std::string_view value, Options& options) {
    std::uint64_t number = 0;
    switch (entry.Option) {
    case Id::Adapter:
        if (value == "vga") {
            options.Adapter = platform::Adapter::Vga;
        } else if (value == "ega") {
            options.Adapter = platform::Adapter::Ega;
        } else {
            return BadValue(entry, value, "vga or ega");
        }
        options.AdapterGiven = true;
        return {};
    case Id::Script: options.ScriptPath = std::string(value); return {};
    case Id::Trace: options.TracePath = std::string(value); return {};
    case Id::Screenshot: options.ScreenshotPath = std::string(value); return {};
    case Id::Record: options.RecordPath = std::string(value); return {};
    case Id::Verify: options.VerifyPath = std::string(value); return {};
    case Id::Gif: options.GifPath = std::string(value); return {};
    case Id::GifScale:
        if (!WholeNumber(value, 1, MaxClipScale, number)) return BadValue(entry, value, RangeText(1, MaxClipScale));
        options.GifScale = static_cast<int>(number);
        return {};
    case Id::Info: options.InfoPath = std::string(value); return {};
    case Id::Seed:
        if (!WholeNumber(value, 0, MaxSeed, number)) return BadValue(entry, value, RangeText(0, MaxSeed));
        options.Seed = number;
        return {};
    case Id::Frames:
        if (!WholeNumber(value, 1, MaxFrame, number)) return BadValue(entry, value, RangeText(1, MaxFrame));
        options.Frames = number;
        return {};
    case Id::Scale:
        if (!WholeNumber(value, 1, MaxScale, number)) return BadValue(entry, value, RangeText(1, MaxScale));
        options.Scale = static_cast<int>(number);
        return {};
    case Id::MouseSpeed:
        if (!WholeNumber(value, MinMouseSpeed, MaxMouseSpeed, number))
            return BadValue(entry, value, RangeText(MinMouseSpeed, MaxMouseSpeed));
        options.MouseSpeed = static_cast<int>(number);
        return {};
    case Id::Shot: {
        // The first colon ends the frame number, so the file name itself may hold colons.
        const std::size_t colon = value.find(':');
        if (colon == std::string_view::npos || colon + 1 == value.size() ||
            !WholeNumber(value.substr(0, colon), 1, MaxFrame, number))
            return BadValue(entry, value, "N:FILE with N a frame from 1 to " + std::to_string(MaxFrame));
        options.Shots.emplace_back(number, std::string(value.substr(colon + 1)));
        return {};
    }
    case Id::Headless: options.Headless = true; return {};
    case Id::AllowCut: options.AllowCut = true; return {};
    case Id::Fullscreen: options.Fullscreen = true; return {};
    case Id::Capture: options.Capture = true; return {};
    case Id::HoldClicks: options.HoldClicks = true; return {};
    case Id::NoPauseWhenAway: options.PauseWhenAway = false; return {};
    case Id::NoConfig: options.NoConfig = true; return {};
    case Id::Help: options.Help = true; return {};
    case Id::Version: options.Version = true; return {};
    }
    return {};
}

}  // namespace

OptionsResult ParseOptions(std::span<const std::string_view> args) {
    Options options;
    std::array<bool, OptionTable.size()> given{};
    // The first window-only option as it was written, so that the complaint names what the player typed.
    std::string_view firstWindowOnly;
    // Likewise the first option besides --info, which starts no game for it to apply to.
    std::string_view firstBesideInfo;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-") || arg == "-")
            return {false, {}, Complaint("unexpected argument " + Quoted(arg) + "; every option starts with --")};
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionSpec* entry = FindSpec(name);
        if (!entry) return {false, {}, Complaint("unknown option " + Quoted(name))};
        const auto index = static_cast<std::size_t>(entry - OptionTable.data());

        std::string_view value;
        if (entry->Value.empty()) {
            if (equals != std::string_view::npos)
                return {false, {}, Complaint(std::string(name) + " takes no value")};
        } else {
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                // An option word right after it means the value was forgotten, not that it is the value;
                // "--script=--odd-name" still reaches such a file.
                value = args[++i];
            }
            if (value.empty()) return {false, {}, Complaint(std::string(entry->Name) + " needs a value")};
            // Only --shot may repeat; for the others a second value would silently override the first.
            if (given[index] && entry->Option != Id::Shot)
                return {false, {}, Complaint(std::string(entry->Name) + " given twice")};
        }
        given[index] = true;
        if (entry->Where == Scope::WindowOnly && firstWindowOnly.empty()) firstWindowOnly = entry->Name;
        if (entry->Option != Id::Info && firstBesideInfo.empty()) firstBesideInfo = name;
        if (std::string complaint = Apply(*entry, value, options); !complaint.empty()) return {false, {}, complaint};
    }
    // A window's option in a run without one would be ignored in silence, which hides a mistake in a script
    // or a test; the order of the two on the command line does not matter.
    if (options.InfoPath && !firstBesideInfo.empty())
        return {false, {}, Complaint(std::string(firstBesideInfo) + " does not go with --info, which starts no game")};
    if (options.Headless && !firstWindowOnly.empty())
        return {false, {}, Complaint(std::string(firstWindowOnly) + " is for the window; --headless has none")};
    // A clip's scale without a clip would be ignored in silence, as a window's option is without one.
    if (options.GifScale != 0 && !options.GifPath) return {false, {}, Complaint("--gif-scale needs --gif")};
    return {true, std::move(options), {}};
}

std::vector<OptionName> OptionNames() {
    // Read from the table itself, so that what the tests hold against --help and the manual is what parses.
    std::vector<OptionName> names;
    names.reserve(OptionTable.size());
    for (const OptionSpec& s : OptionTable) names.push_back({s.Name, s.Short, s.Value});
    return names;
}

std::string HelpText() {
    std::string text =
        "Usage: vrtulnik [OPTION]...\n"
        "Fly a helicopter over the sea: bomb ships, shoot birds, dodge rockets.\n"
        "With no options: the game in a window, on VGA, seeded from the clock.\n"
        "\n"
        "Options (a value may also be given as --option=VALUE):\n";
    for (const OptionSpec& s : OptionTable) {
        std::string left = "  " + std::string(s.Name);
        if (!s.Short.empty()) left += ", " + std::string(s.Short);
        if (!s.Value.empty()) left += " " + std::string(s.Value);
        // A name too long for the column puts its text on the next line, so that every text starts in it.
        if (left.size() + 2 > HelpColumn) {
            text += left + "\n";
            left.clear();
        }
        left.resize(HelpColumn, ' ');
        text += left + std::string(s.Help) + "\n";
    }
    text += HelpControls();
    text +=
        "\n"
        "Exit codes:\n"
        "  0       a normal end (Esc, lives lost, window closed, end of a headless run)\n"
        "  1       the graphics stopped the program\n"
        "  2       a bad command line or script, or a --verify TRACE that cannot be read\n"
        "  3       a replay that differs from the trace given with --verify\n"
        "  128+N   ended by signal N, after a clean tear-down\n";
    return text;
}

std::string VersionText() {
    return "vrtulnik " VRTULNIK_VERSION "\n"
           "A faithful remake of a small 16-colour DOS arcade game.\n";
}

}  // namespace run
