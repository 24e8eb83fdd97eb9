// SPDX-License-Identifier: MIT
#pragma once
// Whether a kept game's recording replays into its own report: the verdict, and what judges it.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "run/recordings/recording_info.hpp"
#include "run/scores/kept_game.hpp"

namespace run {

// What a headless replay of a recording gave: the report's figures as drawn, the game time at the report and
// the frames played.
struct Replayed {
    ReportFigures Figures;
    std::uint64_t GameTime = 0;
    std::uint64_t Frames = 0;
};

// A recording's standing once judged.
enum class Standing : std::uint8_t {
    Verified,     // it replays into its own report
    NotVerified,  // it does not (Why says how): never ranked
    Unreadable,   // a broken or foreign file (Why says why): one warning, skipped
};

struct Verdict {
    Standing Is = Standing::Unreadable;
    std::string Why;                 // one line, in the player's language; empty when verified
    std::optional<Replayed> Replay;  // what the replay gave, when it ran
};

// Judges a game by what its replay gave (nothing: the replay could not run); never replays itself.
Verdict Judge(const KeptGame& game, const std::optional<Replayed>& replay);

// Called now and then while recordings are verified: how many are done of how many.
using VerifyProgress = std::function<void(std::size_t done, std::size_t of)>;

// Verifies every game given, in their order; the real one replays each headless, spread over the cores.
using Verifier = std::function<std::vector<Verdict>(std::span<const KeptGame> games, const VerifyProgress& progress)>;

}  // namespace run
