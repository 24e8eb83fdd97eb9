// SPDX-License-Identifier: MIT
// The hosts of the program compiled to WebAssembly for Node: headless only. Node gives the program real
// files but no display and no way to load the window's module, so a run that asks for a window finds none
// and the game stops there, as on a machine without a display.

#include <cstdio>
#include <utility>

#include "make_host.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/hosts/no_window_host.hpp"
#include "texts/catalogue.hpp"

// Node has no window to make ready: a run that asks for one is told so when its host is made.
bool PrepareWindow(const run::Options&, std::string&) {
    return true;
}

bool AnswersQuestions() {
    return true;
}

std::optional<std::string> LastUnfinishedKeptGame() {
    return std::nullopt;
}

void AfterGameKeptHere(const std::string&) {}

run::ScoresResult RunScoresHere(const run::ScoresRequest&) {
    run::ScoresResult result;
    result.Code = 2;
    result.Error = std::string(texts::Tr("vrtulnik: this build keeps no games and shows no --scores"));
    return result;
}

std::unique_ptr<platform::Host> MakeHost(HostRequest request) {
    if (request.Headless) return std::make_unique<platform::HeadlessHost>(std::move(request.Script), request.FramesGiven);
    std::fprintf(stderr, "%s\n",
                 std::string(texts::Tr("vrtulnik: this build has no window: run it with --headless")).c_str());
    return std::make_unique<platform::NoWindowHost>();
}

run::WindowStart StartWindowFor(const run::Options& options) {
    // No settings file here: the command line is all a window would start with.
    run::WindowStart start;
    start.Values = run::WithCommandLine(run::Settings{}, options);
    return start;
}

run::RecordingOrigin DescribeRun(const HostRequest& request, std::span<const std::string_view> args) {
    return run::CommandLineOrigin(request.Headless ? "headless" : "window", args);
}

std::function<void(std::string_view)> TraceWatcher() {
    return {};
}
