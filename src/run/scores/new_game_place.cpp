// SPDX-License-Identifier: MIT
#include "run/scores/new_game_place.hpp"

#include <vector>

#include "texts/catalogue.hpp"

namespace run {

using texts::Format;
using texts::Tr;

std::optional<std::size_t> PlaceOf(std::span<const JudgedGame> games, const JudgedGame& game, const TableChoice& table) {
    if (!BelongsTo(game, table)) return std::nullopt;
    std::size_t before = 0;
    for (const JudgedGame& other : games)
        if (BelongsTo(other, table) && RanksBefore(other, game)) ++before;
    if (before >= TableSize) return std::nullopt;
    return before + 1;
}

std::string PlaceText(std::size_t place, TableKind kind) {
    const std::string n = std::to_string(place);
    switch (kind) {
    case TableKind::HallOfFame: return Format(Tr("place %s in the hall of fame"), {n});
    case TableKind::TakenOver: return Format(Tr("place %s among the taken-over games"), {n});
    case TableKind::Day: return Format(Tr("place %s in the daily game's table"), {n});
    }
    return {};
}

JudgedGame PlayedGame(const ReportFigures& report, platform::Adapter adapter, std::time_t date, bool takenOver,
                      std::uint64_t gameTime) {
    JudgedGame game;
    game.Game.Readable = true;
    game.Game.GameAdapter = adapter;
    game.Game.Date = date;
    game.Game.Report = report;
    game.Game.Exit = 0;
    // The path ranks it after a game of the same figures and date that is kept already: that one came first.
    game.Game.Path = std::string(1, '\x7f');
    if (takenOver) game.Game.TakenOver = TakenOverFrom{};
    game.Judged = {Standing::Verified, {}, Replayed{report, gameTime, 0}};
    return game;
}

std::string StandingOfPlayedGame(const std::string& folder, const std::optional<std::string>& cacheFile,
                                 const KeptReader& read, const JudgedGame& played) {
    // Games the cache does not know are left unjudged: the verdict of each kept game was given when it was
    // kept, so only a game kept by another program's run since then waits for the next showing.
    const Verifier cachedOnly = [](std::span<const KeptGame> games, const VerifyProgress&) {
        return std::vector<Verdict>(games.size(), Verdict{Standing::Unreadable, {}, std::nullopt});
    };
    const JudgedFolder judged = JudgeKeptGames({folder, cacheFile, read, cachedOnly, {}});
    const TableKind kind = played.Game.TakenOver ? TableKind::TakenOver : TableKind::HallOfFame;
    const std::optional<std::size_t> place = PlaceOf(judged.Games, played, {kind, played.Game.GameAdapter, {}});
    return place ? PlaceText(*place, kind) : std::string();
}

}  // namespace run
