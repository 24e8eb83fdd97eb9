// SPDX-License-Identifier: MIT
#include "run/options/options.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "run/images/gif_encoder.hpp"
#include "run/options/help_controls.hpp"
#include "run/files/plain_text.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Msg;
using texts::Tr;

// A seed is any 64-bit number, as a recording's header and the clock's milliseconds give it, so that every
// game the trace or --info names can be asked for again.
constexpr std::uint64_t MaxSeed = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t MaxFrame = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t MaxClipScale = MaxGifScale;
// A clip's final hold: at most what one image of the format carries, 655.35 s.
constexpr std::uint64_t MaxClipHold = MaxGifDelay;
// A clip's limit: at least room for its header and a screen or two, at most what any file system keeps.
constexpr std::uint64_t MinClipBytes = 4096;
constexpr std::uint64_t MaxClipBytes = std::numeric_limits<std::int64_t>::max();
// The entries of a table of the kept games, which --play names.
constexpr std::uint64_t TableEntries = 10;
// Where --help starts the text of each option and control.
constexpr std::size_t HelpColumn = 22;

enum class Id {
    Adapter, Headless, Script, AllowCut, Seed, Frames, Trace, Screenshot, Shot, Record, Verify,
    Setting, NoConfig, Help, Version, Info, Gif, GifScale, GifHold, GifMaxBytes, Language, Daily, Check, VerifyAll,
    NoKeep, Resume, ResumeFrom,
    Scores, Play, Export, Site,
};

// Where an option makes sense: a window's options mean nothing to a run without one.
enum class Scope { AnyRun, WindowOnly };

struct OptionSpec {
    Id Option;
    std::string_view Name;
    std::string_view Value;  // how --help writes the value; empty for an option that takes none
    std::string_view Help;  // in English, the catalogue's key
    Scope Where = Scope::AnyRun;
    std::string_view Short = {};  // the one-letter spelling, when there is one
    std::size_t Setting = 0;      // for Id::Setting, the key's index in platform::SettingKeys
};

// The options before the window's settings, in the order --help lists them.
constexpr std::array<OptionSpec, 27> LeadingOptions{{
    {Id::Adapter, "--adapter", "vga|ega", Msg("vga 640x480 (the default) or ega 640x350")},
    {Id::Headless, "--headless", "", Msg("no window: virtual clock, input only from --script")},
    {Id::Script, "--script", Msg("FILE"), Msg("input events by game time; in a window, a replay")},
    {Id::AllowCut, "--allow-cut", "", Msg("replay a recording cut short (NAME.part) up to its cut")},
    {Id::Seed, "--seed", "N", Msg("seed with N (0 to 18446744073709551615), not the clock")},
    {Id::Daily, "--daily", "", Msg("play the daily game: the seed of today's date (UTC)")},
    {Id::Frames, "--frames", "N", Msg("quit right after frame N (1 to 18446744073709551615)")},
    {Id::Trace, "--trace", Msg("FILE"), Msg("write the trace of every frame (JSON Lines); - is stdout")},
    {Id::Screenshot, "--screenshot", Msg("FILE"), Msg("write the screen as PNG as last seen (after the report)")},
    {Id::Shot, "--shot", Msg("N:FILE"), Msg("write the screen as PNG after frame N; may repeat")},
    {Id::Record, "--record", Msg("FILE"), Msg("record the input as a script with seed and adapter")},
    {Id::NoKeep, "--no-keep", "", Msg("window only: do not keep the game in the games folder"), Scope::WindowOnly},
    {Id::Resume, "--resume", "", Msg("window only: go on with the last unfinished kept game"), Scope::WindowOnly},
    {Id::ResumeFrom, "--resume-from", Msg("FILE"), Msg("window only: go on with the unfinished game FILE"),
     Scope::WindowOnly},
    {Id::Verify, "--verify", Msg("TRACE"), Msg("compare the trace with TRACE; exit 3 if they differ")},
    {Id::Gif, "--gif", Msg("FILE"), Msg("write the run as an animated GIF; - is stdout")},
    {Id::GifScale, "--gif-scale", "N", Msg("with --gif: pixel size 1 to 8 (1); EGA's rows doubled")},
    {Id::GifHold, "--gif-hold", "S", Msg("with --gif: hold the last image S s at least (3)")},
    {Id::GifMaxBytes, "--gif-max-bytes", "N", Msg("with --gif: end the clip before N bytes (256 MiB)")},
    {Id::Info, "--info", Msg("FILE"), Msg("say what a recording or script holds; starts no game")},
    {Id::Check, "--check", Msg("FILE"), Msg("replay recordings headless: one machine line each")},
    {Id::VerifyAll, "--verify-all", Msg("DIR"), Msg("check each recording in DIR; exit 1 if one fails")},
    {Id::Scores, "--scores", "", Msg("print the hall of fame of the games kept; starts no game")},
    {Id::Play, "--play", "N", Msg("with --scores: play entry N of the table back")},
    {Id::Export, "--export", Msg("DIR"), Msg("with --scores: write the table as a web page into DIR")},
    {Id::Site, "--site", Msg("SITE"), Msg("with --export: the built page SITE beside it, to play")},
    {Id::Language, "--language", "en|cs", Msg("messages in English or Czech (else as the locale says)")},
}};

// The options after them.
constexpr std::array<OptionSpec, 3> TrailingOptions{{
    {Id::NoConfig, "--no-config", "", Msg("window only: neither read nor write the settings file"), Scope::WindowOnly},
    {Id::Help, "--help", "", Msg("print this help and exit"), Scope::AnyRun, "-h"},
    {Id::Version, "--version", "", Msg("print the version and exit")},
}};

constexpr std::size_t SettingOptionCount = platform::SettingOptionCount();

// The window's settings' options, one for each key the command line sets, in the table's order: the
// settings' table names them and says their values, so that a new key brings its option along.
constexpr std::array<OptionSpec, SettingOptionCount> SettingOptions() {
    std::array<OptionSpec, SettingOptionCount> rows{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < platform::SettingCount; ++i) {
        const platform::SettingKey& key = platform::SettingKeys[i];
        if (key.Option.Name.empty()) continue;
        rows[at++] = {Id::Setting, key.Option.Name, key.Option.Value, key.Option.Help, Scope::WindowOnly, {}, i};
    }
    return rows;
}

constexpr std::size_t OptionCount = LeadingOptions.size() + SettingOptionCount + TrailingOptions.size();

constexpr std::array<OptionSpec, OptionCount> JoinOptions() {
    std::array<OptionSpec, OptionCount> rows{};
    std::size_t at = 0;
    for (const OptionSpec& s : LeadingOptions) rows[at++] = s;
    for (const OptionSpec& s : SettingOptions()) rows[at++] = s;
    for (const OptionSpec& s : TrailingOptions) rows[at++] = s;
    // A build that answers no --help (the page's) keeps none of its texts: the parser reads the table alone.
    if (!platform::HelpTextsKept)
        for (OptionSpec& row : rows) row.Help = {};
    return rows;
}

// The one list of options: the parser and --help both read it, so they cannot disagree.
constexpr auto OptionTable = JoinOptions();

// The command line's numbers are whole numbers: a key's option cannot take a number below 0.
constexpr bool OptionRangesAreWholeNumbers() {
    for (const platform::SettingKey& key : platform::SettingKeys)
        if (key.Kind == platform::SettingKind::Number && (key.Option.Min < 0 || key.Option.Min > key.Max))
            return false;
    return true;
}
static_assert(OptionRangesAreWholeNumbers());

const OptionSpec* FindSpec(std::string_view name) {
    for (const OptionSpec& s : OptionTable)
        if (s.Name == name || (!s.Short.empty() && s.Short == name)) return &s;
    return nullptr;
}

// The options that start no game but replay recordings to answer a question about them.
bool IsQuestion(Id option) {
    return option == Id::Check || option == Id::VerifyAll;
}

std::string Complaint(std::string_view what) {
    return Format(Tr("vrtulnik: %s (see --help)"), {what});
}

std::string BadValue(const OptionSpec& entry, std::string_view value, std::string_view expected) {
    return Complaint(Format(Tr("%s: %s is not %s"), {entry.Name, Quoted(value), expected}));
}

bool WholeNumber(std::string_view text, std::uint64_t min, std::uint64_t max, std::uint64_t& value) {
    return ParseDecimal(text, max, value) == DecimalStatus::Ok && value >= min;
}

// Seconds to hundredths ("3", "0.5", "1.25"): whole seconds, then at most two decimals; at most max
// hundredths.
bool Hundredths(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2)) return false;
    std::uint64_t seconds = 0;
    if (!WholeNumber(whole, 0, max / 100, seconds)) return false;
    std::uint64_t parts = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const char digit = i < fraction.size() ? fraction[i] : '0';
        if (digit < '0' || digit > '9') return false;
        parts = parts * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    value = seconds * 100 + parts;
    return value <= max;
}

std::string RangeText(std::uint64_t min, std::uint64_t max) {
    return Format(Tr("a whole number from %s to %s"), {std::to_string(min), std::to_string(max)});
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
            return BadValue(entry, value, Tr("vga or ega"));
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
    case Id::GifHold:
        if (!Hundredths(value, MaxClipHold, number))
            return BadValue(entry, value, Tr("seconds from 0 to 655.35, to hundredths (2, 0.5, 1.25)"));
        options.GifHoldHundredths = number;
        return {};
    case Id::GifMaxBytes:
        if (!WholeNumber(value, MinClipBytes, MaxClipBytes, number))
            return BadValue(entry, value, RangeText(MinClipBytes, MaxClipBytes));
        options.GifMaxBytes = number;
        return {};
    case Id::Info: options.InfoPath = std::string(value); return {};
    case Id::Check: options.CheckPaths.push_back(value); return {};
    case Id::VerifyAll: options.VerifyAllPath = std::string(value); return {};
    case Id::Daily: options.Daily = true; return {};
    case Id::Scores: options.Scores = true; return {};
    case Id::Play:
        if (!WholeNumber(value, 1, TableEntries, number)) return BadValue(entry, value, RangeText(1, TableEntries));
        options.PlayEntry = number;
        return {};
    case Id::Export: options.ExportPath = std::string(value); return {};
    case Id::Site: options.SitePath = std::string(value); return {};
    case Id::Language: {
        const std::optional<texts::Language> language = texts::LanguageNamed(value);
        if (!language) return BadValue(entry, value, Tr("en or cs"));
        options.Language = *language;
        return {};
    }
    case Id::Seed:
        if (!WholeNumber(value, 0, MaxSeed, number)) return BadValue(entry, value, RangeText(0, MaxSeed));
        options.Seed = number;
        return {};
    case Id::Frames:
        if (!WholeNumber(value, 1, MaxFrame, number)) return BadValue(entry, value, RangeText(1, MaxFrame));
        options.Frames = number;
        return {};
    case Id::Setting: {
        const platform::SettingKey& key = platform::SettingKeys[entry.Setting];
        if (key.Kind == platform::SettingKind::YesNo) {
            // A yes-or-no key's option says what its default does not: --fullscreen, --no-pause-when-away.
            platform::SetValue(key, options.Window, platform::DefaultOf(key) == 0 ? 1 : 0);
        } else {
            const auto min = static_cast<std::uint64_t>(key.Option.Min);
            const auto max = static_cast<std::uint64_t>(key.Max);
            if (!WholeNumber(value, min, max, number)) return BadValue(entry, value, RangeText(min, max));
            platform::SetValue(key, options.Window, static_cast<int>(number));
        }
        options.WindowGiven[entry.Setting] = true;
        return {};
    }
    case Id::Shot: {
        // The first colon ends the frame number, so the file name itself may hold colons.
        const std::size_t colon = value.find(':');
        if (colon == std::string_view::npos || colon + 1 == value.size() ||
            !WholeNumber(value.substr(0, colon), 1, MaxFrame, number))
            return BadValue(entry, value, Format(Tr("N:FILE with N a frame from 1 to %s"), {std::to_string(MaxFrame)}));
        options.Shots.emplace_back(number, std::string(value.substr(colon + 1)));
        return {};
    }
    case Id::Headless: options.Headless = true; return {};
    case Id::AllowCut: options.AllowCut = true; return {};
    case Id::NoConfig: options.NoConfig = true; return {};
    case Id::NoKeep: options.NoKeep = true; return {};
    case Id::Resume: options.Resume = true; return {};
    case Id::ResumeFrom: options.ResumeFromPath = std::string(value); return {};
    case Id::Help: options.Help = true; return {};
    case Id::Version: options.Version = true; return {};
    }
    return {};
}

// The options that choose a table of the kept games or what is done with it, and the language of its texts.
bool ChoosesATable(Id option) {
    return option == Id::Scores || option == Id::Play || option == Id::Export || option == Id::Site ||
           option == Id::Daily || option == Id::Adapter || option == Id::Language;
}

// What is wrong with the options of --scores and those that need it; empty when nothing is. firstOther is
// the first option given that chooses no table.
std::string ScoresComplaint(const Options& options, std::string_view firstOther) {
    // The page's program takes no --scores (main refuses it): its checks would be a download for nothing.
    if constexpr (!platform::HelpTextsKept) return {};
    if (!options.Scores) {
        if (options.DailyDate) return Complaint(Tr("--daily takes a date only with --scores"));
        if (options.PlayEntry) return Complaint(Tr("--play needs --scores"));
        if (options.ExportPath) return Complaint(Tr("--export needs --scores"));
        if (options.SitePath) return Complaint(Tr("--site needs --export"));
        return {};
    }
    if (options.SitePath && !options.ExportPath) return Complaint(Tr("--site needs --export"));
    if (options.PlayEntry && options.ExportPath) return Complaint(Tr("--play does not go with --export"));
    // A playback of an entry is a playback like --script's, with the window's options; its recording brings
    // its own seed and input, and a table alone starts no game at all.
    if (options.PlayEntry) {
        if (options.ScriptPath) return Complaint(Tr("--script does not go with --scores"));
        if (options.Seed) return Complaint(Tr("--seed does not go with --scores"));
        if (options.InfoPath) return Complaint(Tr("--info does not go with --scores"));
        return {};
    }
    if (!firstOther.empty())
        return Complaint(Format(Tr("%s does not go with --scores, which starts no game without --play"), {firstOther}));
    return {};
}

}  // namespace

std::optional<texts::Language> LanguageAsked(std::span<const std::string_view> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view value;
        if (args[i].starts_with("--language="))
            value = args[i].substr(11);
        else if (args[i] == "--language" && i + 1 < args.size())
            value = args[i + 1];
        else
            continue;
        // A second or a bad value is the parser's to refuse; its complaint is in the first good one's language.
        if (const std::optional<texts::Language> language = texts::LanguageNamed(value)) return language;
    }
    return std::nullopt;
}

OptionsResult ParseOptions(std::span<const std::string_view> args) {
    Options options;
    std::array<bool, OptionTable.size()> given{};
    // The first window-only option as it was written, so that the complaint names what the player typed.
    std::string_view firstWindowOnly;
    // Likewise the first option besides --info, which starts no game for it to apply to.
    std::string_view firstBesideInfo;
    // And the first of --check and --verify-all, a second of them, and the first other option beside it.
    std::string_view firstQuestion;
    std::string_view secondQuestion;
    std::string_view firstBesideQuestion;
    // And the first that --scores has no use for: without --play it starts no game either.
    std::string_view firstBesideScores;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-") || arg == "-")
            return {false, {}, Complaint(Format(Tr("unexpected argument %s; every option starts with --"), {Quoted(arg)}))};
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionSpec* entry = FindSpec(name);
        if (!entry) return {false, {}, Complaint(Format(Tr("unknown option %s"), {Quoted(name)}))};
        const auto index = static_cast<std::size_t>(entry - OptionTable.data());

        std::string_view value;
        if (entry->Value.empty()) {
            if (equals != std::string_view::npos)
                return {false, {}, Complaint(Format(Tr("%s takes no value"), {name}))};
        } else {
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                // An option word right after it means the value was forgotten, not that it is the value;
                // "--script=--odd-name" still reaches such a file.
                value = args[++i];
            }
            if (value.empty()) return {false, {}, Complaint(Format(Tr("%s needs a value"), {entry->Name}))};
            // Only --shot and --check may repeat; for the others a second value would silently override the first.
            if (given[index] && entry->Option != Id::Shot && entry->Option != Id::Check)
                return {false, {}, Complaint(Format(Tr("%s given twice"), {entry->Name}))};
        }
        given[index] = true;
        if (entry->Where == Scope::WindowOnly && firstWindowOnly.empty()) firstWindowOnly = entry->Name;
        // The language of the messages goes with anything, --info's lines too.
        if (entry->Option != Id::Info && entry->Option != Id::Language && firstBesideInfo.empty())
            firstBesideInfo = name;
        if (!ChoosesATable(entry->Option) && firstBesideScores.empty()) firstBesideScores = name;
        if (std::string complaint = Apply(*entry, value, options); !complaint.empty()) return {false, {}, complaint};
        // With --scores, --daily names the day of its table in the word after it, when that is no option.
        if (entry->Option == Id::Daily && equals == std::string_view::npos && i + 1 < args.size() &&
            !args[i + 1].starts_with("-"))
            options.DailyDate = std::string(args[++i]);
        // --check takes the words after its value as more files, up to the next option.
        if (entry->Option == Id::Check)
            while (i + 1 < args.size() && !args[i + 1].starts_with("-")) options.CheckPaths.push_back(args[++i]);
        if (IsQuestion(entry->Option) && entry->Option != Id::Info) {
            if (firstQuestion.empty()) firstQuestion = entry->Name;
            else if (firstQuestion != entry->Name) secondQuestion = entry->Name;
        } else if (entry->Option != Id::Info && entry->Option != Id::Language && firstBesideQuestion.empty()) {
            firstBesideQuestion = name;
        }
    }
    // A window's option in a run without one would be ignored in silence, which hides a mistake in a script
    // or a test; the order of the two on the command line does not matter.
    if (options.InfoPath && !firstBesideInfo.empty())
        return {false, {}, Complaint(Format(Tr("%s does not go with --info, which starts no game"), {firstBesideInfo}))};
    // --check and --verify-all replay recordings as they are: an option of the machine would not apply to them.
    if (!secondQuestion.empty())
        return {false, {}, Complaint(Format(Tr("%s does not go with %s"), {secondQuestion, firstQuestion}))};
    if (!firstQuestion.empty() && !firstBesideQuestion.empty())
        return {false, {}, Complaint(Format(Tr("%s does not go with %s, which starts no game"),
                                            {firstBesideQuestion, firstQuestion}))};
    // The daily game is the day's seed, played live: a seed of its own or a script would make it another game.
    if (options.Daily && (options.Seed || options.ScriptPath))
        return {false, {}, Complaint(Format(Tr("%s does not go with %s"), {"--daily", options.Seed ? "--seed" : "--script"}))};
    if (std::string complaint = ScoresComplaint(options, firstBesideScores); !complaint.empty())
        return {false, {}, complaint};
    if (options.Headless && !firstWindowOnly.empty())
        return {false, {}, Complaint(Format(Tr("%s is for the window; --headless has none"), {firstWindowOnly}))};
    // A resumed game is one recording played unseen, and only one.
    if (options.Resume && options.ResumeFromPath)
        return {false, {}, Complaint(Format(Tr("%s does not go with %s"), {"--resume", "--resume-from"}))};
    if ((options.Resume || options.ResumeFromPath) && options.Daily)
        return {false, {}, Complaint(Format(Tr("%s does not go with %s"),
                                            {options.Resume ? "--resume" : "--resume-from", "--daily"}))};
    if ((options.Resume || options.ResumeFromPath) && options.ScriptPath)
        return {false, {}, Complaint(Format(Tr("%s does not go with %s"),
                                            {options.Resume ? "--resume" : "--resume-from", "--script"}))};
    // A clip's scale without a clip would be ignored in silence, as a window's option is without one.
    if (options.GifScale != 0 && !options.GifPath) return {false, {}, Complaint(Tr("--gif-scale needs --gif"))};
    if (options.GifHoldHundredths && !options.GifPath) return {false, {}, Complaint(Tr("--gif-hold needs --gif"))};
    if (options.GifMaxBytes && !options.GifPath) return {false, {}, Complaint(Tr("--gif-max-bytes needs --gif"))};
    // One stream cannot hold two files: the trace's lines would land inside the clip's bytes.
    if (options.GifPath == "-" && options.TracePath == "-")
        return {false, {}, Complaint(Tr("--trace - and --gif - would both write to the standard output"))};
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
    std::string text(Tr("Usage: vrtulnik [OPTION]...\n"
                        "Fly a helicopter over the sea: bomb ships, shoot birds, dodge rockets.\n"
                        "With no options: the game in a window, on VGA, seeded from the clock.\n"
                        "\n"
                        "Options (a value may also be given as --option=VALUE):\n"));
    for (const OptionSpec& s : OptionTable) {
        std::string left = "  " + std::string(s.Name);
        if (!s.Short.empty()) left += ", " + std::string(s.Short);
        if (!s.Value.empty()) left += " " + std::string(Tr(s.Value));
        // A name too long for the column puts its text on the next line, so that every text starts in it.
        if (left.size() + 2 > HelpColumn) {
            text += left + "\n";
            left.clear();
        }
        left.resize(HelpColumn, ' ');
        text += left + std::string(Tr(s.Help)) + "\n";
    }
    text += HelpControls();
    text += Tr("\n"
               "Exit codes:\n"
               "  0       a normal end (Esc, lives lost, window closed, end of a headless run)\n"
               "  1       the graphics stopped the program, or the window module was refused;\n"
               "          --verify-all found a recording that is not verified\n"
               "  2       a bad command line or script, a --verify TRACE that cannot be read,\n"
               "          or a --verify-all DIR that cannot be read\n"
               "  3       a replay that differs from the trace given with --verify\n"
               "  128+N   ended by signal N, after a clean tear-down\n"
               "  141     a headless run ended as every output had gone, one to a closed pipe\n");
    return text;
}

std::string VersionText() {
    return "vrtulnik " VRTULNIK_VERSION "\n" + std::string(Tr("A faithful remake of a small 16-colour DOS arcade game.\n"));
}

}  // namespace run
