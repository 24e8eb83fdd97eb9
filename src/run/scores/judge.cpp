// SPDX-License-Identifier: MIT
#include <array>
#include <string>
#include <utility>

#include "run/scores/daily.hpp"
#include "run/scores/verdict.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Tr;

Verdict NotVerified(std::string why, const std::optional<Replayed>& replay) {
    return {Standing::NotVerified, std::move(why), replay};
}

}  // namespace

Verdict Judge(const KeptGame& game, const std::optional<Replayed>& replay) {
    if (!game.Readable) return {Standing::Unreadable, game.Error, replay};
    // Whatever the replay gives, a game that is not whole is no proof of a score.
    if (game.Cut) return NotVerified(std::string(Tr("the recording was cut short")), replay);
    if (!game.Report) return NotVerified(std::string(Tr("the recording has no report line")), replay);
    // A daily game counts only as the day's game: its seed must be the one every player got that day.
    if (game.Daily) {
        const std::optional<Day> day = ParseDay(*game.Daily);
        if (!day) return NotVerified(Format(Tr("its daily date %s is no date"), {*game.Daily}), replay);
        if (DailySeed(*day) != game.Seed)
            return NotVerified(Format(Tr("its seed %s is not the seed of the day %s"),
                                      {std::to_string(game.Seed), *game.Daily}),
                               replay);
    }
    if (!replay) return NotVerified(std::string(Tr("the recording could not be replayed")), replay);
    // The figures in the report's order; the first that differs is the one named.
    const ReportFigures& claimed = *game.Report;
    const ReportFigures& played = replay->Figures;
    const std::array<std::pair<std::string_view, std::pair<int, int>>, 6> figures{{
        {"enemies", {claimed.Enemies, played.Enemies}},
        {"hits", {claimed.Hits, played.Hits}},
        {"shots", {claimed.Shots, played.Shots}},
        {"enemy-rate", {claimed.EnemyRate, played.EnemyRate}},
        {"shot-rate", {claimed.ShotRate, played.ShotRate}},
        {"lives", {claimed.Lives, played.Lives}},
    }};
    for (const auto& [name, values] : figures)
        if (values.first != values.second)
            return NotVerified(Format(Tr("its report says %s=%s, its replay gives %s"),
                                      {name, std::to_string(values.first), std::to_string(values.second)}),
                               replay);
    return {Standing::Verified, {}, replay};
}

}  // namespace run
