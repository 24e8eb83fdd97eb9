// SPDX-License-Identifier: MIT
#pragma once
// The names of kept games: the UTC time the game started, a number after it for games started in the same
// second, and the file that takes the first free one.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "run/recordings/recorder.hpp"

namespace run {

// "YYYY-MM-DD_HH-MM-SS.txt" for the game started at when (UTC), "YYYY-MM-DD_HH-MM-SS-N.txt" for the Nth
// (N from 2) started in that second.
std::string KeptGameName(std::time_t when, int n = 1);

// Where a kept game's file name puts it among the others: the start time's text and its number.
struct KeptNameOrder {
    std::string Stamp;  // "YYYY-MM-DD_HH-MM-SS"
    int Number = 1;
    bool Part = false;  // NAME.part: the game is being played, or was cut
    // By the start, then by the number; a part file after a whole one of the same name.
    friend bool operator<(const KeptNameOrder& a, const KeptNameOrder& b) {
        if (a.Stamp != b.Stamp) return a.Stamp < b.Stamp;
        if (a.Number != b.Number) return a.Number < b.Number;
        return a.Part < b.Part;
    }
};

// The order of a file name of the folder of kept games, or nothing for a name that is not a kept game's.
std::optional<KeptNameOrder> KeptNameOf(std::string_view fileName);

// Opens recorder on the first name of the game started at when that no file of folder has, NAME.part and
// NAME both: a name is taken at once, so that two programs starting games in the same second never share
// one. The folder and its parents are made first. The path (NAME, as it will be when whole), or nothing
// with the line that says why in error.
std::optional<std::string> OpenKeptGame(Recorder& recorder, const std::string& folder, std::time_t when,
                                        std::string& error);

}  // namespace run
