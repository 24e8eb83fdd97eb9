// SPDX-License-Identifier: MIT
#pragma once
// The tables as --scores prints them: one line a game, in columns, in the player's language.

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/scores/ranking.hpp"

namespace run {

// Game time in milliseconds as M:SS (minutes as many as it takes, the seconds cut, not rounded).
std::string MinutesSeconds(std::uint64_t ms);
// The wall-clock time as "YYYY-MM-DD HH:MM", in UTC (as the recordings' dates are); "-" for none (0).
std::string DateShown(std::time_t when);
// The game time a judged game lasted: the replay's, else the time of its last event.
std::uint64_t GameTimeOf(const JudgedGame& game);

// The title of a table: "Hall of fame (VGA)", "Taken-over games (EGA)", "Daily game 2026-12-31 (VGA)".
std::string TableTitle(const TableChoice& table);
// A table's lines: its title, the columns' names, then one line a ranked game (rank, hits, enemies, shots,
// the two rates as the report shows them, lives left, game time, date).
std::string TableText(const TableChoice& table, std::span<const JudgedGame> games, std::span<const std::size_t> ranked);

// What --scores prints for the table chosen: the table, for the hall of fame the taken-over games' table
// too, then apart the games of its adapter (and day) that are not ranked: each not verified with its reason,
// each unfinished with the time played.
std::string ScoresText(std::span<const JudgedGame> games, const TableChoice& table);

}  // namespace run
