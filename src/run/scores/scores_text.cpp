// SPDX-License-Identifier: MIT
#include "run/scores/scores_text.hpp"

#include <algorithm>
#include <array>

#include "run/files/plain_text.hpp"
#include "run/scores/daily.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Msg;
using texts::Tr;

// Judged games become plain text here: ScoresText asks the ranking for the indices of a table's
// games, and TableText turns each index into a row of ready strings. The rows are all made before
// a line is put together, since a column's width depends on its longest text. The hall of fame
// brings the taken-over table with it, and the games left unranked are listed below with the
// reason.
constexpr std::size_t ColumnCount = 9;
// The columns' names, the catalogue's keys; every one is right-aligned but the date.
constexpr std::array<std::string_view, ColumnCount> ColumnNames{
    "#", Msg("hits"), Msg("enemies"), Msg("shots"), Msg("enemy %"), Msg("shot %"), Msg("lives"), Msg("time"),
    Msg("date (UTC)")};

// Takes no negative number: 7 gives "07" and 42 stays "42", but -5 would give "0-5".
std::string Two(std::int64_t n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string AdapterShown(platform::Adapter adapter) {
    return adapter == platform::Adapter::Vga ? "VGA" : "EGA";
}

// Cuts after the last slash of either kind; a path without one is the name already.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether game is one the table's unranked lists speak of: of its adapter, and for a day's table of its day.
bool OfTable(const JudgedGame& game, const TableChoice& table) {
    if (game.Game.GameAdapter != table.Adapter) return false;
    return table.Kind != TableKind::Day || game.Game.Daily == table.Day;
}

}  // namespace

// 125999 ms is 125 whole seconds, 2 minutes and 5 over, so "2:05".
std::string MinutesSeconds(std::uint64_t ms) {
    const std::uint64_t seconds = ms / 1000;
    return std::to_string(seconds / 60) + ":" + Two(static_cast<std::int64_t>(seconds % 60));
}

std::string DateShown(std::time_t when) {
    if (when == 0) return "-";
    const auto seconds = static_cast<std::int64_t>(when);
    std::int64_t rest = seconds % 86400;
    // The remainder of a time before 1970 is negative in C++: -60 becomes 86340, which is 23:59 of
    // the day before.
    if (rest < 0) rest += 86400;
    return FormatDay(DayOf(when)) + " " + Two(rest / 3600) + ":" + Two(rest / 60 % 60);
}

std::uint64_t GameTimeOf(const JudgedGame& game) {
    return game.Judged.Replay ? game.Judged.Replay->GameTime : game.Game.LastEventTime;
}

std::string TableTitle(const TableChoice& table) {
    switch (table.Kind) {
    case TableKind::HallOfFame: return Format(Tr("Hall of fame (%s)"), {AdapterShown(table.Adapter)});
    case TableKind::TakenOver: return Format(Tr("Taken-over games (%s)"), {AdapterShown(table.Adapter)});
    case TableKind::Day: return Format(Tr("Daily game %s (%s)"), {table.Day, AdapterShown(table.Adapter)});
    }
    return {};
}

std::string TableText(const TableChoice& table, std::span<const JudgedGame> games, std::span<const std::size_t> ranked) {
    std::vector<std::array<std::string, ColumnCount>> rows;
    std::array<std::string, ColumnCount> heading;
    for (std::size_t c = 0; c < ColumnCount; ++c) heading[c] = std::string(Tr(ColumnNames[c]));
    rows.push_back(heading);
    for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
        const JudgedGame& game = games[ranked[rank]];
        // A game with neither a replay nor a report shows zeros.
        const ReportFigures f = RankedFigures(game).value_or(ReportFigures{});
        rows.push_back({std::to_string(rank + 1) + ".", std::to_string(f.Hits), std::to_string(f.Enemies),
                        std::to_string(f.Shots), std::to_string(f.EnemyRate) + " %", std::to_string(f.ShotRate) + " %",
                        std::to_string(f.Lives), MinutesSeconds(GameTimeOf(game)), DateShown(game.Game.Date)});
    }
    // Every text is ASCII, the Czech ones too: a byte is a column.
    std::array<std::size_t, ColumnCount> width{};
    // The heading is a row like the others here, so a column is never narrower than its name.
    for (const auto& row : rows)
        for (std::size_t c = 0; c < ColumnCount; ++c) width[c] = std::max(width[c], row[c].size());
    std::string text = TableTitle(table) + "\n";
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < ColumnCount; ++c) {
            const std::string pad(width[c] - row[c].size(), ' ');
            line += c == 0 ? "" : "  ";
            // The date stands last and gets no padding, so no line ends in blanks.
            line += c + 1 == ColumnCount ? row[c] : pad + row[c];
        }
        text += line + "\n";
    }
    return text;
}

std::string ScoresText(std::span<const JudgedGame> games, const TableChoice& table) {
    std::string text = TableText(table, games, RankTable(games, table));
    if (table.Kind == TableKind::HallOfFame) {
        // The second table keeps the adapter asked for, so the two are of the same kind of games
        // but for how they began.
        const TableChoice taken{TableKind::TakenOver, table.Adapter, {}};
        text += "\n" + TableText(taken, games, RankTable(games, taken));
    }
    std::string apart;
    for (const JudgedGame& game : games) {
        if (!OfTable(game, table)) continue;
        const std::string name = Printable(NameOf(game.Game.Path), PathLimit);
        // Unfinished is asked first, so such a game is listed with its time played whatever its
        // verdict. A verified, finished game that missed the best ten falls through both branches
        // and is not listed.
        if (game.Game.Unfinished()) {
            apart += "  " + name + "  " + Format(Tr("unfinished, %s played"), {MinutesSeconds(game.Game.LastEventTime)}) + "\n";
        } else if (game.Judged.Is != Standing::Verified) {
            apart += "  " + name + "  " + Format(Tr("not verified: %s"), {game.Judged.Why}) + "\n";
        }
    }
    if (!apart.empty()) text += "\n" + std::string(Tr("Not ranked:")) + "\n" + apart;
    return text;
}

}  // namespace run
