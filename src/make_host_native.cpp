// SPDX-License-Identifier: MIT
// The desktop's hosts: headless in the program itself, the window from its module, opened only now, so
// that a headless run never loads SDL (or, in the Windows window program, linked in).

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "make_host.hpp"
#include "replay_check.hpp"
#include "window_entry.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/hosts/no_window_host.hpp"
#include "platform/hosts/window_module.hpp"
#include "run/files/plain_text.hpp"
#include "run/images/screenshot_file.hpp"
#include "run/scores/after_kept.hpp"
#include "run/scores/kept_folder.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/unfinished.hpp"
#include "run/scores/verdict_cache.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"

namespace {

// VRTULNIK_TEST_CLOCK_RATE=N (1 to 64) runs the window's game clock N times faster than the real one, so
// that the tests of the window's mechanics need not wait for real time; anything else is the real clock.
int TestClockRate() {
    const char* text = std::getenv("VRTULNIK_TEST_CLOCK_RATE");
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    const long rate = std::strtol(text, &end, 10);
    if (*end != '\0' || rate < 1 || rate > 64) return 1;
    return static_cast<int>(rate);
}

// The window's entry point, found before the outputs were opened.
platform::MakeWindowHostFunction preparedWindow = nullptr;

}  // namespace

bool PrepareWindow(const run::Options& options, std::string& error) {
    if (options.Headless) return true;
    std::string why;
    preparedWindow = FindWindowEntry(why);
    if (preparedWindow != nullptr) return true;
    error = texts::Format(texts::Tr("vrtulnik: cannot load the window: %s"), {why});
    return false;
}

bool AnswersQuestions() {
    return true;
}

std::optional<std::string> LastUnfinishedKeptGame() {
    const std::optional<std::string> folder = run::KeptGamesFolder(sys::ProcessEnvironment);
    return folder ? run::LastUnfinishedGame(*folder) : std::nullopt;
}

void AfterGameKeptHere(const std::string& path) {
    for (const std::string& warning : run::AfterGameKept(path, VerifyKeptGames))
        std::fprintf(stderr, "%s\n", warning.c_str());
}

run::ScoresResult RunScoresHere(const run::ScoresRequest& request) {
    // The kept games read and judged as every table of them is: the verdicts kept first, the rest replayed
    // by copies of the program over the machine's cores.
    run::JudgeRequest judge;
    judge.Folder = run::KeptGamesFolder(sys::ProcessEnvironment).value_or(std::string());
    judge.CacheFile = run::VerdictCacheFile(sys::ProcessEnvironment);
    judge.Read = [](std::string_view text, std::string path) { return run::ReadKeptGame(text, std::move(path)); };
    judge.Verify = VerifyKeptGames;
    judge.Progress = TerminalProgress();
    return run::RunScores(request, judge);
}

std::unique_ptr<platform::Host> MakeHost(HostRequest request) {
    if (request.Headless) return std::make_unique<platform::HeadlessHost>(std::move(request.Script), request.FramesGiven);

    std::string error;
    const platform::MakeWindowHostFunction makeWindow =
        preparedWindow != nullptr ? preparedWindow : FindWindowEntry(error);
    if (makeWindow == nullptr) {
        std::fprintf(stderr, "%s\n", texts::Format(texts::Tr("vrtulnik: cannot load the window: %s"), {error}).c_str());
        return std::make_unique<platform::NoWindowHost>();
    }
    platform::WindowSettings window;
    window.Machine = request.Machine;
    window.ClockRate = TestClockRate();
    if (request.ScriptGiven) window.Playback = std::move(request.Script);
    window.ResumeAt = request.ResumeAt;
    // The screenshot key writes a new file in the player's pictures folder (the current directory when
    // that cannot be).
    window.SaveScreenshot = [](const platform::Framebuffer& screen, std::string& why) {
        // The name as every message shows it: a control byte in the pictures folder must not act on the console.
        const std::optional<std::string> path =
            run::SavePlayerScreenshot(screen, std::time(nullptr), sys::ProcessEnvironment, why);
        return path ? std::optional<std::string>(run::Printable(*path, run::PathLimit)) : std::nullopt;
    };
    if (request.Settings)
        window.SettingsChanged = [keeper = std::move(*request.Settings),
                                  warned = false](const platform::MachineSettings& now) mutable {
            std::string why;
            if (keeper.Changed(now, why) || warned) return;
            // One line is enough: the next change would fail the same way.
            std::fprintf(stderr, "vrtulnik: %s\n", why.c_str());
            warned = true;
        };
    return std::unique_ptr<platform::Host>(makeWindow(std::move(window)));
}

run::WindowStart StartWindowFor(const run::Options& options) {
    return run::StartWindow(options, sys::ProcessEnvironment);
}

run::RecordingOrigin DescribeRun(const HostRequest& request, std::span<const std::string_view> args) {
    return run::CommandLineOrigin(request.Headless ? "headless" : "window", args);
}

std::function<void(std::string_view)> TraceWatcher() {
    return {};
}
