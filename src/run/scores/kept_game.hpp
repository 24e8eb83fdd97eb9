// SPDX-License-Identifier: MIT
#pragma once
// What a kept recording says of itself, read from its text alone: nothing is replayed here.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "run/recordings/recording_info.hpp"

namespace run {

// The game a taken-over recording began as: "# taken-over: FILE at FRAME".
struct TakenOverFrom {
    std::string File;
    std::uint64_t Frame = 0;
};

// One kept game as its recording tells it.
struct KeptGame {
    std::string Path;                 // the file it was read from
    bool Readable = false;            // false: a broken or foreign file, Error says why (one line)
    std::string Error;
    std::uint64_t Seed = 0;
    platform::Adapter GameAdapter = platform::Adapter::Vga;
    std::time_t Date = 0;             // "# date:", the wall clock (UTC) when the game started; 0 if none
    std::optional<ReportFigures> Report;  // "# report:", the figures it claims
    std::optional<int> Exit;          // "# exit:"
    bool Cut = false;                 // without its last line: a crash or a kill ended it (a .part)
    bool EndedByQuit = false;         // its last event is a quit: the window closed, a signal, a logout
    std::optional<std::string> Daily;          // "# daily: YYYY-MM-DD"
    std::optional<std::uint64_t> ResumedAt;    // "# resumed-at: FRAME"
    std::optional<TakenOverFrom> TakenOver;    // "# taken-over: FILE at FRAME"
    std::uint64_t LastEventTime = 0;  // the game time of its last event

    // Ended neither by Esc nor by the loss of the last helicopter: it can be resumed, and is not ranked.
    bool Unfinished() const { return Cut || EndedByQuit; }
};

// Reads the recording whose whole text is text, kept at path; its events too into events, when given (a
// replay needs them, and the file is read once).
KeptGame ReadKeptGame(std::string_view text, std::string path, platform::EventList* events = nullptr);

}  // namespace run
