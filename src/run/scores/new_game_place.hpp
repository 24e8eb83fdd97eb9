// SPDX-License-Identifier: MIT
#pragma once
// Where the game just played stands: its place in the hall of fame (or, taken over, in the taken-over
// games' table) among the games kept, said once its report is drawn.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "run/scores/judged_games.hpp"
#include "run/scores/ranking.hpp"

namespace run {

// The place, from 1, that game takes in table among games, when it is one of the ten best there.
std::optional<std::size_t> PlaceOf(std::span<const JudgedGame> games, const JudgedGame& game, const TableChoice& table);

// "place 3 in the hall of fame", "place 1 among the taken-over games", in the player's language.
std::string PlaceText(std::size_t place, TableKind kind);

// The game just played as a table sees it: live, so its report is its own replay.
JudgedGame PlayedGame(const ReportFigures& report, platform::Adapter adapter, std::time_t date, bool takenOver,
                      std::uint64_t gameTime);

// What to say of the game just played among the games of the folder, judged by the verdicts kept alone (a
// game the cache does not know stands nowhere yet: nothing is replayed while the report waits); empty when
// it is not among the ten best of its table.
std::string StandingOfPlayedGame(const std::string& folder, const std::optional<std::string>& cacheFile,
                                 const KeptReader& read, const JudgedGame& played);

}  // namespace run
