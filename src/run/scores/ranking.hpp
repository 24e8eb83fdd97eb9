// SPDX-License-Identifier: MIT
#pragma once
// The order of the tables: which kept games stand in the hall of fame, the taken-over games' table and a
// day's table, and how they rank.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/adapter.hpp"
#include "run/recordings/recording_info.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/verdict.hpp"

namespace run {

// A kept game with its verdict: what every table is made of.
struct JudgedGame {
    KeptGame Game;
    Verdict Judged;
};

// The tables there are.
enum class TableKind : std::uint8_t {
    HallOfFame,  // finished, verified games played from their start
    TakenOver,   // finished, verified games that continued a playback
    Day,         // a day's daily games played from their start
};

// One table: its kind, the adapter its games were played on, and for a day's table the day ("YYYY-MM-DD").
struct TableChoice {
    TableKind Kind = TableKind::HallOfFame;
    platform::Adapter Adapter = platform::Adapter::Vga;
    std::string Day;
};

// How many games a table shows.
inline constexpr std::size_t TableSize = 10;

// The figures a game ranks by: the replay's when it ran, else the ones its report claims.
std::optional<ReportFigures> RankedFigures(const JudgedGame& game);

// True when a ranks before b: more hits, then the higher exact success rate of shots (hits over bombs and
// shots fired, 0 with none fired), then the earlier date, then the path, so that no two games tie.
bool RanksBefore(const JudgedGame& a, const JudgedGame& b);

// True when game may stand in the table: readable, verified, finished, of the table's adapter and kind.
bool BelongsTo(const JudgedGame& game, const TableChoice& table);

// The indices into games of the table's games, best first, at most TableSize.
std::vector<std::size_t> RankTable(std::span<const JudgedGame> games, const TableChoice& table);

// Every day a daily game among games was played on, each once, in no particular order.
std::vector<std::string> DaysPlayed(std::span<const JudgedGame> games);

// For each of games, whether it stands in any table of either adapter: the hall of fame, the taken-over
// games' or its day's ten best.
std::vector<bool> StandingInAnyTable(std::span<const JudgedGame> games);

}  // namespace run
