// SPDX-License-Identifier: MIT
#include "run/outputs/standing_output.hpp"

#include "platform/crt.hpp"
#include "platform/quit.hpp"
#include "platform/standing.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/new_game_place.hpp"
#include "run/scores/verdict_cache.hpp"
#include "system/user_folders.hpp"

namespace run {

// Works out where a finished live game stands among the kept ones and hands the result to the
// platform. Begin stores the adapter and start time, and OnGoneLive turns a playback into a live
// game; OnReport reads what both left, so they count only if they come before it.
StandingRequest StandingRequestFor(std::string folder) {
    return {std::move(folder), VerdictCacheFile(sys::ProcessEnvironment), false};
}

void StandingOutput::Begin(const RunBegins& begins) {
    adapter_ = begins.Adapter;
    started_ = begins.Origin.Started;
}

void StandingOutput::OnGoneLive(const platform::GoneLive& note) {
    live_ = true;
    // Going live for any reason other than TakenOver leaves this false, and the game is then
    // judged as one not taken over.
    takenOver_ = note.Why == platform::LiveReason::TakenOver;
}

void StandingOutput::OnReport(const game::Hra& hra) {
    // A playback's report is the recorded game's, which stands where it stands already.
    if (!live_ || platform::QuitRequested()) return;
    const JudgedGame played = PlayedGame(FiguresOf(hra), adapter_, started_, takenOver_, platform::GameTime());
    const KeptReader read = [](std::string_view text, std::string path) { return ReadKeptGame(text, std::move(path)); };
    platform::SayStanding(StandingOfPlayedGame(request_.Folder, request_.CacheFile, read, played));
}

}  // namespace run
