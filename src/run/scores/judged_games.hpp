// SPDX-License-Identifier: MIT
#pragma once
// The kept games of a folder, each read and judged: the verdicts the cache knows are taken from it, every
// other recording is given to the verifier, and the new verdicts are kept for next time.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/scores/kept_game.hpp"
#include "run/scores/ranking.hpp"
#include "run/scores/verdict.hpp"

namespace run {

// Reads one kept recording from its whole text (ReadKeptGame, or a test's own).
using KeptReader = std::function<KeptGame(std::string_view text, std::string path)>;

// The games of a folder and what was wrong on the way.
struct JudgedFolder {
    std::vector<JudgedGame> Games;      // every readable recording, in the order of their names
    std::vector<std::string> Warnings;  // one line each ("vrtulnik: NAME: why"), for people
};

// Where the games are and how they are read and judged.
struct JudgeRequest {
    std::string Folder;                   // the kept games' folder; a missing one holds no games
    std::optional<std::string> CacheFile;  // the verdicts kept; none: every game is verified
    KeptReader Read;
    Verifier Verify;
    VerifyProgress Progress;              // may be empty
};

// The names in folder that may be kept games (its hidden temporaries and its folders left out), sorted; a
// folder that cannot be read adds one line to warnings, a missing one none.
std::vector<std::string> KeptFileNames(const std::string& folder, std::vector<std::string>& warnings);

// Reads and judges every kept game in the folder; only the games the cache does not know are verified.
JudgedFolder JudgeKeptGames(const JudgeRequest& request);

}  // namespace run
