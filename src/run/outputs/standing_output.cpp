// SPDX-License-Identifier: MIT
#include "run/outputs/standing_output.hpp"

#include "platform/crt.hpp"
#include "platform/quit.hpp"
#include "platform/standing.hpp"
#include "run/scores/new_game_place.hpp"

namespace run {

void StandingOutput::Begin(const RunBegins& begins) {
    adapter_ = begins.Adapter;
    started_ = begins.Origin.Started;
}

void StandingOutput::OnReport(const game::Hra& hra) {
    if (platform::QuitRequested()) return;
    const JudgedGame played = PlayedGame(FiguresOf(hra), adapter_, started_, request_.TakenOver, platform::GameTime());
    platform::SayStanding(StandingOfPlayedGame(request_.Folder, request_.CacheFile, request_.Read, played));
}

}  // namespace run
