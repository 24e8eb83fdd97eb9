// SPDX-License-Identifier: MIT
#pragma once
// Recordings replayed in this process, headless on the virtual clock, to see what game they give: the proof
// behind a kept game's score. --check prints what each gave as one machine line, which the verifier of kept
// games reads back from the copies of the program it runs.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "run/scores/verdict.hpp"

// Plays the events headless from the seed on the adapter, with no trace, no output and no console line;
// what the report showed, or nothing when no report was drawn or a signal cut the game short (which
// QuitSignal then says). The host and the adapter are given back as they were; the screen, the console's
// sink and the fixed seed are left as a fresh process has them, for whatever the program sets up next.
// Called only while no run's outputs watch the machine (before their Begin, after their Finish): the
// replay's deliveries and frames would reach a recording being written.
std::optional<run::Replayed> ReplayEvents(std::uint64_t seed, platform::Adapter adapter, platform::EventList events);

// The whole text of the recording at path; false with the one-line reason ("PATH: why") when it cannot be
// read (missing, not a regular file, larger than any recording).
bool ReadRecording(const std::string& path, std::string& text, std::string& why);

// A one-line reason without the file's name it starts with ("PATH: " or "PATH:LINE: " keeps "LINE: ...").
std::string_view WithoutPath(std::string_view why, const std::string& path);

// The line --check prints for the recording at path, without its line end: "check: replayed enemies=E hits=H
// shots=S enemy-rate=R shot-rate=Q lives=L time=T frames=F NAME", "check: unreadable NAME: WHY" or "check:
// no-report NAME"; NAME is the path as messages show it.
std::string CheckLine(const std::string& path);

// What a "check: replayed" line for the file at path says; nothing for any other line, or one of another file.
std::optional<run::Replayed> ReadCheckLine(std::string_view line, const std::string& path);

// --check: one line a file on the standard output, in their order; 0, or 128 + the signal that ended it.
int RunChecks(std::span<const std::string_view> paths);

// Lets VerifyKeptGames run copies of this program; main does, as only the game's own program answers
// --check. In any other program that links this file (a test's) the games are replayed in the process.
void LetVerifyRunCopies(bool allowed);

// The verifier of kept games (a run::Verifier): replays every readable game given, spread over the cores by
// copies of this program each running --check on its share (in this process, one after another, where no
// copy can be started or LetVerifyRunCopies has not allowed them), and judges each by what its replay gave.
// progress is told how many are done now and then, and once at the end with every game done. A signal cuts
// it short: the games not replayed by then are judged unreplayed, and QuitSignal says so. Called only where
// ReplayEvents may be.
std::vector<run::Verdict> VerifyKeptGames(std::span<const run::KeptGame> games, const run::VerifyProgress& progress);

// A progress that, once the work has taken more than a second by now() (in milliseconds), writes "verifying
// N of M recordings" as one line rewritten in place (a carriage return before it, the rest of the line
// erased after it) each time N changes, and at the end erases the line it wrote, if it wrote one.
run::VerifyProgress ProgressLine(std::function<void(std::string_view)> write, std::function<std::uint64_t()> now);

// ProgressLine on standard error when it is a terminal, by the steady clock; else no progress at all.
run::VerifyProgress TerminalProgress();
