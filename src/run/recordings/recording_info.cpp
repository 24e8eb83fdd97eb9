// SPDX-License-Identifier: MIT
#include "run/recordings/recording_info.hpp"

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "game/hra.hpp"
#include "run/files/plain_text.hpp"
#include "run/recordings/script.hpp"
#include "system/files.hpp"

namespace run {

namespace {

// The comment keys, in the order the recorder writes them and --info prints them: the origin's, then the end's.
enum Key : std::size_t {
    VersionKey, HostKey, SystemKey, DateKey, DailyKey, CommandKey, AddressKey, ReportKey, ExitKey, KeyCount
};
constexpr std::array<std::string_view, KeyCount> KeyNames{"vrtulnik-version", "host",    "os",     "date", "daily",
                                                          "command",          "address", "report", "exit"};

// Room for a value on a script line, which the reader takes up to 4096 characters: any real command line
// or address whole, never a line the reader would refuse.
constexpr std::size_t ValueRoom = 2048;

// value in decimal, with leading zeros up to width digits; the C library's formatting is large in the
// page's build, and these lines need nothing but whole numbers.
std::string Padded(std::uint64_t value, std::size_t width = 1) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string Signed(long long value) {
    return value < 0 ? "-" + Padded(0 - static_cast<std::uint64_t>(value)) : Padded(static_cast<std::uint64_t>(value));
}

// Appends "PREFIXkey: value" and a line end; the page's build is small only with few string temporaries.
void AddLine(std::string& text, std::string_view prefix, Key key, std::string_view value) {
    text.append(prefix).append(KeyNames[key]).append(": ").append(value).append("\n");
}

// The characters a shell takes as part of a word without quotes.
bool IsPlainWordCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("@%+=:,./-_").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string QuoteArgument(std::string_view arg) {
    bool plain = !arg.empty();
    bool needsEscapes = false;
    for (const char ch : arg) {
        const auto c = static_cast<unsigned char>(ch);
        plain = plain && IsPlainWordCharacter(c);
        needsEscapes = needsEscapes || c < 0x20 || c >= 0x7F;
    }
    if (plain) return std::string(arg);
    if (!needsEscapes) {
        // Inside single quotes nothing is special; a quote itself ends them, is given escaped, and they resume.
        std::string out = "'";
        for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    // A recording is shared: a raw control byte would act on the terminal of whoever looks at it.
    std::string out = "$'";
    for (const char ch : arg) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            constexpr std::string_view Hex = "0123456789abcdef";
            out.append("\\x").append(1, Hex[c >> 4]).append(1, Hex[c & 15u]);
        } else {
            out += ch;
        }
    }
    return out + "'";
}

// The civil date and time of a moment, by arithmetic alone: the C library's calendar functions are large
// in the page's build, and a UTC date needs no time zone.
std::string DateText(std::time_t when) {
    const std::int64_t seconds = static_cast<std::int64_t>(when);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to year, month and day in the proleptic Gregorian calendar, counted in eras of
    // 400 years from 0000-03-01, so that the leap day ends each year.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto two = [](std::int64_t n) { return Padded(static_cast<std::uint64_t>(n), 2); };
    return (year >= 0 ? Padded(static_cast<std::uint64_t>(year), 4) : Signed(year)) + "-" + two(month) + "-" +
           two(day) + "T" + two(rest / 3600) + ":" + two(rest / 60 % 60) + ":" + two(rest % 60) + "Z";
}

// The key and value of a "# key: value" line for one of the keys, or KeyCount for any other comment.
std::pair<Key, std::string_view> KeyedComment(std::string_view line) {
    line.remove_prefix(1);
    if (line.starts_with(' ')) line.remove_prefix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {KeyCount, {}};
    const std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    for (std::size_t k = 0; k < KeyCount; ++k)
        if (KeyNames[k] == name) return {static_cast<Key>(k), value};
    return {KeyCount, {}};
}

// One line the kernel gives about itself ("Linux", "6.1.0-18-amd64"), or empty where there is none to read.
std::string KernelValue(const char* name) {
    const std::string path = std::string("/proc/sys/kernel/") + name;
    int code = 0;
    std::FILE* file = sys::OpenToRead(path, code);
    if (file == nullptr) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return {};
    std::string value(line);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

}  // namespace

ReportFigures FiguresOf(const game::Hra& hra) {
    int lives = 0;
    hra.Helicopters.ForEachItem([&](const objects::Bod&) { ++lives; });
    return {hra.EnemyCount, hra.HitCount, hra.ShotCount, hra.EnemyRate, hra.ShotRate, lives};
}

std::string FormatOriginComments(const RecordingOrigin& origin, std::string_view version) {
    // A recording's lines are the machine interface's, ASCII whatever the messages show.
    std::string text;
    AddLine(text, "# ", VersionKey, PrintableAscii(version, ValueRoom));
    AddLine(text, "# ", HostKey, PrintableAscii(origin.Host, ValueRoom));
    AddLine(text, "# ", SystemKey, PrintableAscii(origin.System, ValueRoom));
    AddLine(text, "# ", DateKey, DateText(origin.Started));
    if (origin.Daily) AddLine(text, "# ", DailyKey, PrintableAscii(*origin.Daily, ValueRoom));
    if (!origin.CommandLine.empty()) AddLine(text, "# ", CommandKey, PrintableAscii(origin.CommandLine, ValueRoom));
    if (!origin.Address.empty()) AddLine(text, "# ", AddressKey, PrintableAscii(origin.Address, ValueRoom));
    // How a game that began as a playback went live: the frame whose end its live play starts from.
    if (origin.ResumedAt) text.append("# resumed-at: ").append(Padded(*origin.ResumedAt)).append("\n");
    if (origin.TakenOver)
        text.append("# taken-over: ")
            .append(PrintableAscii(origin.TakenOver->File, ValueRoom))
            .append(" at ")
            .append(Padded(origin.TakenOver->Frame))
            .append("\n");
    return text;
}

std::string FormatEndComments(const std::optional<ReportFigures>& report, int exitCode) {
    std::string text;
    if (report) {
        const std::string line = "enemies=" + Signed(report->Enemies) + " hits=" + Signed(report->Hits) +
                                 " shots=" + Signed(report->Shots) + " enemy-rate=" + Signed(report->EnemyRate) +
                                 " shot-rate=" + Signed(report->ShotRate) + " lives=" + Signed(report->Lives);
        AddLine(text, "# ", ReportKey, line);
    }
    AddLine(text, "# ", ExitKey, Signed(exitCode));
    return text;
}

std::string QuoteCommandLine(std::string_view program, std::span<const std::string_view> args) {
    std::string line = QuoteArgument(program);
    for (const std::string_view arg : args) {
        const std::string word = QuoteArgument(arg);
        // Whole arguments only: a cut inside one would leave a quote open and change what the rest means.
        if (line.size() + 1 + word.size() > ValueRoom - 4) return line.append(" ...");
        line.append(" ").append(word);
    }
    return line;
}

RecordingOrigin CommandLineOrigin(std::string_view host, std::span<const std::string_view> args) {
    RecordingOrigin origin;
    origin.Host = std::string(host);
    std::string type = KernelValue("ostype");
    const std::string release = KernelValue("osrelease");
    origin.System = type.empty() ? "unknown" : release.empty() ? type : type.append(" ").append(release);
    // The name, not the path it was started by: a path says nothing about the game and much about the machine.
    origin.CommandLine = QuoteCommandLine("vrtulnik", args);
    return origin;
}

std::string FormatGameTime(std::uint64_t ms) {
    return Padded(ms / 60000) + ":" + Padded(ms / 1000 % 60, 2) + "." + Padded(ms % 1000, 3);
}

namespace {

// What --info says of the script that read gives, read with the comment reader it is handed; path is its
// name as the lines show it.
InfoResult Describe(std::string_view path, const std::function<ScriptResult(const CommentReader&)>& read) {
    // The first line of each key; a script may come from anyone, so a value never keeps a raw control byte.
    std::array<std::optional<std::string>, KeyCount> found;
    const CommentReader comments = [&found](std::string_view line) {
        const auto [key, value] = KeyedComment(line);
        if (key != KeyCount && !found[key]) found[key] = Printable(value, std::string_view::npos);
    };
    ScriptResult loaded = read(comments);
    if (!loaded.Ok) return {false, {}, std::move(loaded.Error)};
    const Script& script = loaded.Value;

    std::string text = "file: ";
    text.append(Printable(path, PathLimit)).append("\nkind: ").append(script.Recording ? "recording" : "script");
    text.append("\n");
    const auto printFound = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (found[k]) AddLine(text, "", static_cast<Key>(k), *found[k]);
    };
    printFound(VersionKey, ReportKey);
    if (script.Seed) text.append("seed: ").append(std::to_string(*script.Seed)).append("\n");
    if (script.ScriptAdapter) text.append("adapter: ").append(platform::AdapterName(*script.ScriptAdapter)).append("\n");
    text.append("events: ").append(std::to_string(script.Events.size())).append("\n");
    const std::uint64_t lastTime = script.Events.empty() ? 0 : script.Events.back().Time;
    text.append("game-time: ").append(FormatGameTime(lastTime)).append("\n");
    printFound(ReportKey, KeyCount);
    if (script.Cut) text.append("end: missing, the recording was cut short (--allow-cut replays it up to the cut)\n");
    return {true, std::move(text), {}};
}

}  // namespace

InfoResult DescribeScript(const std::string& path) {
    // A cut recording is read up to its cut, as --allow-cut replays it, and said to be cut.
    return Describe(path, [&path](const CommentReader& comments) {
        return LoadScript(path, CutRecording::Replay, comments);
    });
}

InfoResult DescribeText(std::string_view text, std::string_view name) {
    return Describe(name, [text, name](const CommentReader& comments) {
        return ParseScript(text, name, CutRecording::Replay, comments);
    });
}

}  // namespace run
