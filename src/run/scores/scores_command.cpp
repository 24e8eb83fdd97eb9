// SPDX-License-Identifier: MIT
#include "run/scores/scores_command.hpp"

#include "run/scores/exported_table.hpp"
#include "run/scores/scores_text.hpp"
#include "texts/catalogue.hpp"

namespace run {

using texts::Format;
using texts::Tr;

// The kept games are judged first, whatever was asked, so that the warnings reach the caller on
// every way out. Then one answer is given: an entry to play back is looked for before an export is
// thought of, and the printed table is what remains when neither was asked for.
ScoresResult RunScores(const ScoresRequest& request, const JudgeRequest& judge) {
    ScoresResult result;
    JudgedFolder judged = JudgeKeptGames(judge);
    result.Warnings = std::move(judged.Warnings);
    if (request.Play) {
        const std::vector<std::size_t> ranked = RankTable(judged.Games, request.Table);
        // Zero is turned away here because the index below is the number less one: entry 3 is
        // ranked[2].
        if (*request.Play == 0 || *request.Play > ranked.size()) {
            result.Code = 2;
            result.Error = Format(Tr("vrtulnik: --play %s: the table holds %s games (see --scores)"),
                                  {std::to_string(*request.Play), std::to_string(ranked.size())});
            return result;
        }
        result.PlayPath = judged.Games[ranked[static_cast<std::size_t>(*request.Play - 1)]].Game.Path;
        return result;
    }
    if (request.ExportTo) {
        std::string error;
        if (!ExportTable(judged.Games, request.Table, *request.ExportTo, request.Site, error)) {
            result.Code = 1;
            result.Error = "vrtulnik: " + error;
        }
        return result;
    }
    result.Text = ScoresText(judged.Games, request.Table);
    return result;
}

}  // namespace run
