// SPDX-License-Identifier: MIT
#include "run/scores/kept_game.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "run/files/plain_text.hpp"
#include "run/recordings/script.hpp"
#include "run/scores/daily.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

// The comment keys a kept game is judged by, as the recorder writes them ("# key: value").
enum class Key { Date, Report, Exit, Daily, ResumedAt, TakenOver, Other };

struct KeyName {
    Key Is;
    std::string_view Name;
};

constexpr std::array<KeyName, 6> KeyNames{{
    {Key::Date, "date"},
    {Key::Report, "report"},
    {Key::Exit, "exit"},
    {Key::Daily, "daily"},
    {Key::ResumedAt, "resumed-at"},
    {Key::TakenOver, "taken-over"},
}};

// The key and value of a comment line that holds one of the keys, or Key::Other.
std::pair<Key, std::string_view> Keyed(std::string_view line) {
    line.remove_prefix(1);
    if (line.starts_with(' ')) line.remove_prefix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {Key::Other, {}};
    const std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
    for (const KeyName& key : KeyNames)
        if (key.Name == name) return {key.Is, value};
    return {Key::Other, {}};
}

// A whole number written in full, nothing before or after it.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    if (text.empty() || fault != std::errc{} || stop != end || text.front() == '+') return std::nullopt;
    return value;
}

// "enemies=12 hits=6 shots=33 enemy-rate=50 shot-rate=18 lives=0": each figure once, in that order, as
// FormatEndComments writes them; anything else is no report.
std::optional<ReportFigures> ParseReport(std::string_view text) {
    ReportFigures figures;
    const std::array<std::pair<std::string_view, int*>, 6> fields{{{"enemies", &figures.Enemies},
                                                                   {"hits", &figures.Hits},
                                                                   {"shots", &figures.Shots},
                                                                   {"enemy-rate", &figures.EnemyRate},
                                                                   {"shot-rate", &figures.ShotRate},
                                                                   {"lives", &figures.Lives}}};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        const auto [name, into] = fields[i];
        if (!word.starts_with(name) || word.size() <= name.size() || word[name.size()] != '=') return std::nullopt;
        const std::optional<int> value = WholeNumber<int>(word.substr(name.size() + 1));
        if (!value) return std::nullopt;
        *into = *value;
    }
    if (!text.empty()) return std::nullopt;
    return figures;
}

// "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970 (UTC), or nothing.
std::optional<std::time_t> ParseDate(std::string_view text) {
    if (text.size() != 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const std::optional<Day> day = ParseDay(text.substr(0, 10));
    const auto hours = WholeNumber<unsigned>(text.substr(11, 2));
    const auto minutes = WholeNumber<unsigned>(text.substr(14, 2));
    const auto seconds = WholeNumber<unsigned>(text.substr(17, 2));
    if (!day || !hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
    const std::int64_t since = DaysSinceEpoch(*day) * 86400 + *hours * 3600 + *minutes * 60 + *seconds;
    return static_cast<std::time_t>(since);
}

// "FILE at FRAME": the file's name may hold " at " itself, so the frame follows the last one.
std::optional<TakenOverFrom> ParseTakenOver(std::string_view text) {
    constexpr std::string_view Separator = " at ";
    const std::size_t at = text.rfind(Separator);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    const auto frame = WholeNumber<std::uint64_t>(text.substr(at + Separator.size()));
    if (!frame) return std::nullopt;
    return TakenOverFrom{std::string(text.substr(0, at)), *frame};
}

// What the comment lines say; the first line of each key counts, as --info reads them.
struct Comments {
    std::optional<std::string> Date, Report, Exit, Daily, ResumedAt, TakenOver;

    void Read(std::string_view line) {
        const auto [key, value] = Keyed(line);
        std::optional<std::string>* slot = nullptr;
        switch (key) {
        case Key::Date: slot = &Date; break;
        case Key::Report: slot = &Report; break;
        case Key::Exit: slot = &Exit; break;
        case Key::Daily: slot = &Daily; break;
        case Key::ResumedAt: slot = &ResumedAt; break;
        case Key::TakenOver: slot = &TakenOver; break;
        case Key::Other: return;
        }
        if (!*slot) *slot = std::string(value);
    }
};

}  // namespace

KeptGame ReadKeptGame(std::string_view text, std::string path, platform::EventList* events) {
    KeptGame game;
    game.Path = std::move(path);
    Comments comments;
    // A kept game may be a .part a crash left: it is read up to its cut, and said to be cut.
    ScriptResult loaded = ParseScript(text, game.Path, CutRecording::Replay,
                                            [&comments](std::string_view line) { comments.Read(line); });
    if (!loaded.Ok) {
        game.Error = loaded.Error;
        return game;
    }
    const Script& script = loaded.Value;
    if (!script.Recording) {
        game.Error = texts::Format(texts::Tr("%s: its first line is not '# vrtulnik recording'"),
                                   {Printable(game.Path, PathLimit)});
        return game;
    }
    // Without its seed a recording would replay as whatever game the clock gave: it proves nothing.
    if (!script.Seed) {
        game.Error = texts::Format(texts::Tr("%s: the recording names no seed"), {Printable(game.Path, PathLimit)});
        return game;
    }
    game.Readable = true;
    game.Seed = *script.Seed;
    game.GameAdapter = script.ScriptAdapter.value_or(platform::Adapter::Vga);
    game.Cut = script.Cut;
    if (!script.Events.empty()) {
        game.LastEventTime = script.Events.back().Time;
        game.EndedByQuit = script.Events.back().Kind == platform::EventKind::Quit;
    }
    if (comments.Date) game.Date = ParseDate(*comments.Date).value_or(0);
    if (comments.Report) game.Report = ParseReport(*comments.Report);
    if (comments.Exit) game.Exit = WholeNumber<int>(*comments.Exit);
    // The daily line is kept as written: a date that is no date is the judge's to refuse, not a broken file.
    game.Daily = comments.Daily;
    if (comments.ResumedAt) game.ResumedAt = WholeNumber<std::uint64_t>(*comments.ResumedAt);
    if (comments.TakenOver) game.TakenOver = ParseTakenOver(*comments.TakenOver);
    if (events != nullptr) *events = std::move(loaded.Value.Events);
    return game;
}

}  // namespace run
