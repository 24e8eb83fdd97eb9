// SPDX-License-Identifier: MIT
#pragma once
// --scores: the table of the kept games printed, one of its entries found to be played back, or the table
// exported as a page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/scores/judged_games.hpp"
#include "run/scores/ranking.hpp"

namespace run {

// What --scores was asked for.
struct ScoresRequest {
    TableChoice Table;                    // the table shown: its adapter, a day's table for --daily
    std::optional<std::uint64_t> Play;    // --play N: the entry to play back, from 1
    std::optional<std::string> ExportTo;  // --export DIR
    std::optional<std::string> Site;      // --site SITE, with --export
};

// What came of it.
struct ScoresResult {
    int Code = 0;                          // 0; 2 for an entry not in the table; 1 for an export that failed
    std::string Text;                      // what goes to the standard output
    std::vector<std::string> Warnings;     // one line each, for the standard error
    std::optional<std::string> PlayPath;   // --play: the recording to play back
    std::string Error;                     // the one line to print when Code is not 0
};

// Judges the kept games as judge says and does what request asks.
ScoresResult RunScores(const ScoresRequest& request, const JudgeRequest& judge);

}  // namespace run
