// SPDX-License-Identifier: MIT
#pragma once
// Where a kept live game stands, said once its report is drawn: its place in the hall of fame (or the
// taken-over games' table) goes to the window's title, and nothing is written.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "run/outputs/output.hpp"

namespace run {

// Where the kept games and their verdicts are.
struct StandingRequest {
    std::string Folder;
    std::optional<std::string> CacheFile;
    bool FromGoingLive = false;  // a playback: it stands only once it goes live, taken over or resumed
};

// The request for the games kept in folder, their verdicts where the state folder keeps them.
StandingRequest StandingRequestFor(std::string folder);

class StandingOutput final : public Output {
public:
    explicit StandingOutput(StandingRequest request)
        : request_(std::move(request)), live_(!request_.FromGoingLive) {}

    // It writes nothing and reads only the folder of kept games, which no command line names.
    void NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>&) const override {}
    // The game's date is the run's start, as its kept recording says it.
    bool DescribesRun() const override { return true; }
    void Begin(const RunBegins& begins) override;
    // A game ended by a quit is unfinished and stands nowhere; any other is placed among the games kept.
    void OnReport(const game::Hra& hra) override;
    // The playback is a live game from now on: taken over, it stands among the taken-over games.
    void OnGoneLive(const platform::GoneLive& note) override;

private:
    StandingRequest request_;
    platform::Adapter adapter_ = platform::Adapter::Vga;
    std::time_t started_ = 0;
    bool live_ = true;        // a live game, or a playback gone live
    bool takenOver_ = false;  // gone live by the viewer's take-over
};

}  // namespace run
