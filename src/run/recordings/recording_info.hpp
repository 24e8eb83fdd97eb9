// SPDX-License-Identifier: MIT
#pragma once
// What a recording says about itself: the comment lines the recorder writes around the events (where and when
// it was made, how the game ended), and --info, which reads them back with the events' number and game time.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game {
struct Hra;
}

namespace run {

// A game taken over as a recording played: the played file's name (no folder) and the frame it went live at.
struct TakenOverNote {
    std::string File;
    std::uint64_t Frame = 0;
};

// Where and when a recording was made; the recorder writes it after the header.
struct RecordingOrigin {
    std::string Host;         // "headless", "window" or "page"
    std::string System;       // the operating system, as the host knows it
    std::string CommandLine;  // how the program was started, already quoted; empty in the page
    std::string Address;      // the page's address; empty on the desktop
    std::time_t Started = 0;  // the wall clock (UTC) when the recording started
    std::optional<std::string> Daily;  // the day "YYYY-MM-DD" of a daily game, whose seed is that day's
    std::optional<std::uint64_t> ResumedAt;  // a resumed game: the frame its live play began at
    std::optional<TakenOverNote> TakenOver;  // a game taken over from a playback
};

// The report's figures as the game drew them.
struct ReportFigures {
    int Enemies = 0;    // ships and birds launched
    int Hits = 0;
    int Shots = 0;      // bombs and shots launched
    int EnemyRate = 0;  // percent, as the report shows it
    int ShotRate = 0;
    int Lives = 0;      // helicopters left
    friend bool operator==(const ReportFigures&, const ReportFigures&) = default;
};

// The figures of the report just drawn, taken from the game state.
ReportFigures FiguresOf(const game::Hra& hra);

// The comment lines that follow a recording's header, each ending in a newline; version is the program's.
std::string FormatOriginComments(const RecordingOrigin& origin, std::string_view version);
// The comment lines a recording ends with before its trailer: the report, when one was drawn, and the exit code.
std::string FormatEndComments(const std::optional<ReportFigures>& report, int exitCode);

// The program's name and its arguments as a POSIX shell takes them back: a word of plain characters as it
// is, anything else in quotes, control and non-ASCII bytes as \xNN inside $'...'. A command line too long for
// one line of a script ends with " ..." after its last whole argument.
std::string QuoteCommandLine(std::string_view program, std::span<const std::string_view> args);

// The origin of a run started by a command line on this machine: the system as its kernel names it, and the
// program's name with args, quoted; Started is left for the recorder's start to fill in.
RecordingOrigin CommandLineOrigin(std::string_view host, std::span<const std::string_view> args);

// Game time in milliseconds as M:SS.mmm (minutes as many as it takes).
std::string FormatGameTime(std::uint64_t ms);

// Ok with the text --info prints (one "key: value" a line), or the script reader's one-line error.
struct InfoResult {
    bool Ok = false;
    std::string Text;
    std::string Error;
};

// Reads the script or recording at path, a cut one included, and says what it holds.
InfoResult DescribeScript(const std::string& path);

// DescribeScript of a file whose whole text is text, named name.
InfoResult DescribeText(std::string_view text, std::string_view name);

}  // namespace run
