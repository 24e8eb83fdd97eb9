// SPDX-License-Identifier: MIT
#include "run/scores/ranking.hpp"

#include <algorithm>
#include <cstdint>
#include <set>

namespace run {

namespace {

// The success rate of shots as a fraction: a game that fired nothing has the rate 0, written 0/1 so that
// the comparison below needs no case of its own.
struct Rate {
    std::int64_t Over = 0;
    std::int64_t Under = 1;
};

Rate ShotRateOf(const ReportFigures& figures) {
    if (figures.Shots <= 0) return {};
    return {std::max<std::int64_t>(figures.Hits, 0), figures.Shots};
}

// The rates are compared exactly, by cross-multiplying: the report's rounded percent would call 33 of 100
// and 1 of 3 equal. Both sides are below 2^31, so each product fits in 64 bits.
int CompareRates(const Rate& a, const Rate& b) {
    const std::int64_t left = a.Over * b.Under;
    const std::int64_t right = b.Over * a.Under;
    return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace

std::optional<ReportFigures> RankedFigures(const JudgedGame& game) {
    if (game.Judged.Replay) return game.Judged.Replay->Figures;
    return game.Game.Report;
}

bool RanksBefore(const JudgedGame& a, const JudgedGame& b) {
    const ReportFigures fa = RankedFigures(a).value_or(ReportFigures{});
    const ReportFigures fb = RankedFigures(b).value_or(ReportFigures{});
    if (fa.Hits != fb.Hits) return fa.Hits > fb.Hits;
    if (const int rates = CompareRates(ShotRateOf(fa), ShotRateOf(fb)); rates != 0) return rates > 0;
    if (a.Game.Date != b.Game.Date) return a.Game.Date < b.Game.Date;
    return a.Game.Path < b.Game.Path;
}

bool BelongsTo(const JudgedGame& game, const TableChoice& table) {
    if (!game.Game.Readable || game.Judged.Is != Standing::Verified || game.Game.Unfinished()) return false;
    if (game.Game.GameAdapter != table.Adapter || !RankedFigures(game)) return false;
    switch (table.Kind) {
    case TableKind::HallOfFame: return !game.Game.TakenOver;
    case TableKind::TakenOver: return game.Game.TakenOver.has_value();
    // A day's table compares the players of one seed; a game that began as someone else's is not one.
    case TableKind::Day: return !game.Game.TakenOver && game.Game.Daily == table.Day;
    }
    return false;
}

std::vector<std::size_t> RankTable(std::span<const JudgedGame> games, const TableChoice& table) {
    std::vector<std::size_t> ranked;
    for (std::size_t i = 0; i < games.size(); ++i)
        if (BelongsTo(games[i], table)) ranked.push_back(i);
    // Only the first ten are wanted: a partial sort keeps a table of a thousand games cheap.
    const std::size_t shown = std::min(ranked.size(), TableSize);
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown), ranked.end(),
                      [&games](std::size_t a, std::size_t b) { return RanksBefore(games[a], games[b]); });
    ranked.resize(shown);
    return ranked;
}

std::vector<std::string> DaysPlayed(std::span<const JudgedGame> games) {
    std::set<std::string> days;
    for (const JudgedGame& game : games)
        if (game.Game.Daily) days.insert(*game.Game.Daily);
    return {days.begin(), days.end()};
}

std::vector<bool> StandingInAnyTable(std::span<const JudgedGame> games) {
    std::vector<bool> standing(games.size(), false);
    const auto mark = [&](const TableChoice& table) {
        for (const std::size_t i : RankTable(games, table)) standing[i] = true;
    };
    const std::vector<std::string> days = DaysPlayed(games);
    for (const platform::Adapter adapter : {platform::Adapter::Vga, platform::Adapter::Ega}) {
        mark({TableKind::HallOfFame, adapter, {}});
        mark({TableKind::TakenOver, adapter, {}});
        for (const std::string& day : days) mark({TableKind::Day, adapter, day});
    }
    return standing;
}

}  // namespace run
