// SPDX-License-Identifier: MIT
#pragma once
// Choosing the host for a run: one small factory a platform, make_host_native.cpp for the desktop and
// make_host_page.cpp for the browser; the build links the one of its platform.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/event_list.hpp"
#include "platform/host.hpp"
#include "platform/machine_settings.hpp"
#include "run/recordings/recording_info.hpp"
#include "run/options/settings.hpp"
#include "run/scores/scores_command.hpp"

// What the command line asks of the machine the game runs on.
struct HostRequest {
    bool Headless = false;     // the virtual clock, input only from the script
    bool FramesGiven = false;  // --frames decides the end of a headless run, not the script
    bool ScriptGiven = false;  // in a window, the script is a recording played back
    platform::EventList Script;
    // A resumed game: the script is played unseen to this game time, and the game goes on live.
    std::optional<std::uint64_t> ResumeAt;
    // The window's settings: the settings file's, the command line winning.
    platform::MachineSettings Machine;
    // The settings file the window's changes go into; none for a run that keeps no settings.
    std::optional<run::SettingsKeeper> Settings;
};

// What a window starts with: on the desktop the player's settings file (read only for a run that keeps
// settings) with the command line winning; in the browser and under Node the command line alone, the page
// keeping its settings in the browser's storage.
run::WindowStart StartWindowFor(const run::Options& options);

// Makes ready, before any output is opened, what the window of a run that asks for one needs: on the desktop
// the window's module, checked and loaded, so that a module that is refused ends the run before any file is
// made. True when all is ready or nothing is needed (a headless run, the page, Node); else false with the
// line to show in error.
bool PrepareWindow(const run::Options& options, std::string& error);

// Whether this build answers a run that asks only for text (--help, --version, --info): the desktop and Node
// do; the page, whose script never asks, carries none of their code and text, and refuses them in one line.
bool AnswersQuestions();

// The last unfinished game of the player's folder of kept games, for --resume: on the desktop; the page keeps
// its games in the browser and Node keeps none, so there it is always nothing.
std::optional<std::string> LastUnfinishedKeptGame();

// --scores as this build can answer it: the desktop judges the games it keeps (those its verdicts do not
// know replayed over the cores) and does what request asks; the page, which keeps its games in the browser
// and shows them itself, and Node, which keeps none, refuse it in one line (Code 2).
run::ScoresResult RunScoresHere(const run::ScoresRequest& request);

// After the game kept at path is whole: the desktop judges it and prunes the folder (the warnings on
// stderr); the page keeps its games in the browser, and Node keeps none.
void AfterGameKeptHere(const std::string& path);

// The host for request; never null (a host that cannot open says so when the graphics start).
std::unique_ptr<platform::Host> MakeHost(HostRequest request);

// What a recording of this run says of where it is made: the host request makes ("headless" or "window" on
// the desktop, "page" in the browser), the system, and how the run was started (the command line args, or
// the page's address); the time of its start is the recorder's to fill in.
run::RecordingOrigin DescribeRun(const HostRequest& request, std::span<const std::string_view> args);

// Where each trace record goes besides the trace file: the page, which shows the trace as it grows; on
// the desktop nobody watches, and the function is empty.
std::function<void(std::string_view)> TraceWatcher();
