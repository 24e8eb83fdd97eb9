// SPDX-License-Identifier: MIT
#include "replay_check.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

#include "game/hra.hpp"
#include "game/observer.hpp"
#include "input/mys.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "platform/restart.hpp"
#include "run/files/plain_text.hpp"
#include "run/recordings/recording_info.hpp"
#include "run/scores/kept_game.hpp"
#include "system/files.hpp"
#include "system/processes.hpp"
#include "system/standard_streams.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"
#include "texts/language.hpp"

namespace {

using texts::Format;
using texts::Tr;

// Far more than the longest game anyone plays (an hour is a few MB), and little enough to hold in memory.
constexpr std::size_t MaxRecordingBytes = 256u << 20;

constexpr std::string_view Replayed = "check: replayed ";

// Sees the frames and the report of a replay, and nothing else.
class ReportWatcher : public game::Observer {
public:
    void OnStart(const game::Hra&) override {}
    void OnFrame(const game::Hra&, std::uint64_t frame) override { frames_ = frame; }
    void OnReport(const game::Hra& hra) override { result = run::Replayed{run::FiguresOf(hra), platform::GameTime(), frames_}; }
    void OnReportDone(const game::Hra&) override {}
    std::optional<run::Replayed> result;

private:
    std::uint64_t frames_ = 0;
};

}  // namespace

bool ReadRecording(const std::string& path, std::string& text, std::string& why) {
    int code = 0;
    switch (sys::ReadSmallFile(path, MaxRecordingBytes, text, code)) {
    case sys::ReadOutcome::Read: return true;
    case sys::ReadOutcome::Failed: why = Format(Tr("cannot open: %s"), {texts::ErrorText(code)}); break;
    case sys::ReadOutcome::NotRegular: why = std::string(Tr("is not a regular file")); break;
    case sys::ReadOutcome::TooLarge: why = std::string(Tr("is larger than any recording of a game")); break;
    }
    why = run::Printable(path, run::PathLimit) + ": " + why;
    return false;
}

namespace {

// "name=N " at the front of text, taken off it.
template <typename Number>
bool TakeFigure(std::string_view& text, std::string_view name, Number& value) {
    if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != '=') return false;
    text.remove_prefix(name.size() + 1);
    const char* end = text.data() + text.size();
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    if (fault != std::errc{} || stop == end || *stop != ' ') return false;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
    return true;
}

}  // namespace

std::optional<run::Replayed> ReplayEvents(std::uint64_t seed, platform::Adapter adapter, platform::EventList events) {
    platform::Host* const formerHost = platform::HasHost() ? &platform::CurrentHost() : nullptr;
    const platform::Adapter formerAdapter = platform::MachineAdapter();
    // The machine as a fresh process has it, whatever game ran before in this one; a signal's quit stays, so
    // that it ends this game too.
    platform::ResetGameQuits();
    platform::ResetGraph();
    platform::ResetCrt();
    platform::ResetMouseDriver();
    // The headless machine as --headless --script has it: the game ends when the events have all been acted on.
    platform::HeadlessHost host(std::move(events), false);
    platform::SetHost(&host);
    platform::SetMachineAdapter(adapter);
    platform::SetFixedSeed(seed);
    platform::SetConsoleSink([](std::string_view) {});
    input::StartMysModule();
    objects::StartBodModule();
    ReportWatcher watcher;
    try {
        game::Game().Run(&watcher);
    } catch (const platform::ProgramExit&) {
    } catch (const platform::RestartRequest&) {
        // Only a playback in real time seeks back; a headless game never asks, and would be cut short here.
        watcher.result.reset();
    }
    input::RemoveHandler();
    platform::SetConsoleSink({});
    platform::SetFixedSeed(std::nullopt);
    platform::SetHost(formerHost);
    platform::SetMachineAdapter(formerAdapter);
    // A quit the signal asked for ended the game wherever it was: its report is no replay of the recording.
    if (platform::QuitSignal() != 0) return std::nullopt;
    platform::ResetGameQuits();
    return watcher.result;
}

namespace {

// The recording at path read and replayed; nothing with why said when it cannot be read.
std::optional<run::Replayed> ReplayFile(const std::string& path, std::string& why) {
    std::string text;
    if (!ReadRecording(path, text, why)) return std::nullopt;
    platform::EventList events;
    const run::KeptGame game = run::ReadKeptGame(text, path, &events);
    // The text is not needed any more, and a long recording's text is larger than its events.
    std::string().swap(text);
    if (!game.Readable) {
        why = game.Error;
        return std::nullopt;
    }
    return ReplayEvents(game.Seed, game.GameAdapter, std::move(events));
}

}  // namespace

std::string_view WithoutPath(std::string_view why, const std::string& path) {
    // The script reader names a file in full, the other reasons as messages show names.
    for (const std::string& name : {run::Printable(path, std::string_view::npos), run::Printable(path, run::PathLimit)}) {
        if (why.starts_with(name) && why.substr(name.size()).starts_with(":")) {
            why.remove_prefix(name.size() + 1);
            if (why.starts_with(' ')) why.remove_prefix(1);
            return why;
        }
    }
    return why;
}

std::string CheckLine(const std::string& path) {
    const std::string name = run::Printable(path, run::PathLimit);
    std::string why;
    const std::optional<run::Replayed> replay = ReplayFile(path, why);
    if (!why.empty()) return "check: unreadable " + name + ": " + std::string(WithoutPath(why, path));
    if (!replay) return "check: no-report " + name;
    const run::ReportFigures& f = replay->Figures;
    return std::string(Replayed) + "enemies=" + std::to_string(f.Enemies) + " hits=" + std::to_string(f.Hits) +
           " shots=" + std::to_string(f.Shots) + " enemy-rate=" + std::to_string(f.EnemyRate) +
           " shot-rate=" + std::to_string(f.ShotRate) + " lives=" + std::to_string(f.Lives) +
           " time=" + std::to_string(replay->GameTime) + " frames=" + std::to_string(replay->Frames) + " " + name;
}

std::optional<run::Replayed> ReadCheckLine(std::string_view line, const std::string& path) {
    if (!line.starts_with(Replayed)) return std::nullopt;
    line.remove_prefix(Replayed.size());
    run::Replayed replay;
    run::ReportFigures& f = replay.Figures;
    if (!TakeFigure(line, "enemies", f.Enemies) || !TakeFigure(line, "hits", f.Hits) ||
        !TakeFigure(line, "shots", f.Shots) || !TakeFigure(line, "enemy-rate", f.EnemyRate) ||
        !TakeFigure(line, "shot-rate", f.ShotRate) || !TakeFigure(line, "lives", f.Lives) ||
        !TakeFigure(line, "time", replay.GameTime) || !TakeFigure(line, "frames", replay.Frames))
        return std::nullopt;
    // The line names its file: one that names another is not this file's replay.
    if (line != run::Printable(path, run::PathLimit)) return std::nullopt;
    return replay;
}

int RunChecks(std::span<const std::string_view> paths) {
    for (const std::string_view path : paths) {
        const std::string line = CheckLine(std::string(path)) + "\n";
        if (const int signal = platform::QuitSignal()) return 128 + signal;
        std::fwrite(line.data(), 1, line.size(), stdout);
        // Line by line, so that whoever reads them can tell how far the checks have come.
        std::fflush(stdout);
    }
    return 0;
}

namespace {

bool copiesAllowed = false;

// A copy's command line: the arguments for the copy, ever longer, kept well within what any system takes
// (Windows takes 32767 characters).
constexpr std::size_t MostArgumentCharacters = 16000;

// The indices of games to replay, in batches: one a core, more when a batch's names would make too long a
// command line.
std::vector<std::vector<std::size_t>> Batches(std::span<const run::KeptGame> games,
                                              const std::vector<std::size_t>& chosen, std::size_t cores) {
    const std::size_t each = (chosen.size() + cores - 1) / cores;
    std::vector<std::vector<std::size_t>> batches;
    std::size_t characters = 0;
    for (const std::size_t index : chosen) {
        const std::size_t length = games[index].Path.size() + 10;
        if (batches.empty() || batches.back().size() >= each || characters + length > MostArgumentCharacters) {
            batches.emplace_back();
            characters = 0;
        }
        batches.back().push_back(index);
        characters += length;
    }
    return batches;
}

// Each game of batch replayed here, one after another.
void ReplayHere(std::span<const run::KeptGame> games, const std::vector<std::size_t>& batch,
                std::vector<std::optional<run::Replayed>>& replays, const std::function<void()>& oneDone) {
    for (const std::size_t index : batch) {
        if (platform::QuitSignal() != 0) return;
        std::string why;
        replays[index] = ReplayFile(games[index].Path, why);
        oneDone();
    }
}

}  // namespace

void LetVerifyRunCopies(bool allowed) {
    copiesAllowed = allowed;
}

std::vector<run::Verdict> VerifyKeptGames(std::span<const run::KeptGame> games, const run::VerifyProgress& progress) {
    std::vector<std::optional<run::Replayed>> replays(games.size());
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < games.size(); ++i)
        if (games[i].Readable) chosen.push_back(i);
    std::size_t done = games.size() - chosen.size();
    const auto tell = [&] {
        if (progress) progress(done, games.size());
    };
    tell();
    const std::function<void()> oneDone = [&] {
        ++done;
        tell();
    };

    const std::size_t cores = std::max<std::size_t>(1, sys::CoreCount());
    // One game is replayed faster here than a copy of the program starts.
    if (!copiesAllowed || !sys::CanRunCopies() || chosen.size() < 2) {
        ReplayHere(games, chosen, replays, oneDone);
    } else {
        const std::vector<std::vector<std::size_t>> batches = Batches(games, chosen, cores);
        std::vector<sys::ProgramCopy> copies(batches.size());
        for (std::size_t b = 0; b < batches.size(); ++b) {
            // The reasons the copies give are in this program's language.
            copies[b].Args = {"--language", std::string(texts::LanguageName(texts::CurrentLanguage()))};
            for (const std::size_t index : batches[b]) copies[b].Args.push_back("--check=" + games[index].Path);
        }
        sys::RunCopies(copies, cores, [&](std::size_t, std::string_view text) {
            for (const char c : text)
                if (c == '\n') oneDone();
        });
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (!copies[b].Started) {
                ReplayHere(games, batches[b], replays, oneDone);
                continue;
            }
            // The copy's lines are its files' in their order; a line missing (a copy that died) leaves its
            // file unreplayed.
            std::string_view output = copies[b].Output;
            for (const std::size_t index : batches[b]) {
                const std::size_t end = output.find('\n');
                if (end == std::string_view::npos) break;
                replays[index] = ReadCheckLine(output.substr(0, end), games[index].Path);
                output.remove_prefix(end + 1);
            }
        }
    }
    done = games.size();
    tell();
    std::vector<run::Verdict> verdicts;
    verdicts.reserve(games.size());
    for (std::size_t i = 0; i < games.size(); ++i) verdicts.push_back(run::Judge(games[i], replays[i]));
    return verdicts;
}

run::VerifyProgress ProgressLine(std::function<void(std::string_view)> write, std::function<std::uint64_t()> now) {
    return [write = std::move(write), now = std::move(now), start = std::optional<std::uint64_t>{},
            shown = std::optional<std::size_t>{}](std::size_t done, std::size_t of) mutable {
        if (!start) start = now();
        if (done >= of) {
            // The line is wiped, so that whatever comes next starts on a clean one.
            if (shown) write("\r\033[K");
            shown.reset();
            return;
        }
        // A short verification says nothing; a long one says each step once.
        if (now() - *start < 1000 || shown == done) return;
        std::string line = "\r";
        line += texts::Format(texts::Tr("verifying %s of %s recordings"), {std::to_string(done), std::to_string(of)});
        line += "\033[K";
        write(line);
        shown = done;
    };
}

run::VerifyProgress TerminalProgress() {
    if (!sys::IsTerminal(2)) return {};
    return ProgressLine(
        [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        },
        [] {
            const auto since = std::chrono::steady_clock::now().time_since_epoch();
            return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
        });
}
