// SPDX-License-Identifier: MIT
// Reads the machine's options, chooses a host and runs the game's main sequence on it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/hra.hpp"
#include "game/rules_snapshot.hpp"
#include "input/mys.hpp"
#include "make_host.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/live_play.hpp"
#include "platform/machine_settings.hpp"
#include "platform/machine_snapshot.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "platform/restart.hpp"
#include "replay_check.hpp"
#include "run/files/plain_text.hpp"
#include "run/options/options.hpp"
#include "run/options/settings.hpp"
#include "run/outputs/make_outputs.hpp"
#include "run/outputs/run_outputs.hpp"
#include "run/recordings/recording_info.hpp"
#include "run/recordings/script.hpp"
#include "run/scores/after_kept.hpp"
#include "run/scores/daily.hpp"
#include "system/clock.hpp"
#include "system/command_line.hpp"
#include "system/signals.hpp"
#include "system/standard_streams.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"
#include "texts/language.hpp"
#include "texts/error_text.hpp"
#include "verify_all.hpp"

#ifndef VRTULNIK_ANSWERS_CHECKS
#define VRTULNIK_ANSWERS_CHECKS 1
#endif

namespace {

// Whether this program replays recordings for --check: every build but the page's own program, whose hall
// of fame asks a second program in a worker.
constexpr bool AnswersChecks = VRTULNIK_ANSWERS_CHECKS != 0;

using texts::Format;
using texts::Tr;

constexpr int GraphicsStop = 1;
constexpr int BadCommandLine = 2;
constexpr int OutOfMemory = 203;

// The recording's events without its quits: a resumed game goes on where the quit had ended it.
platform::EventList WithoutQuits(const platform::EventList& events) {
    platform::EventList kept;
    for (const platform::InputEvent e : events)
        if (e.Kind != platform::EventKind::Quit) kept.push_back(e);
    return kept;
}

// 128 + the signal that asked the run to end, or 0: before the game starts, a signal ends the run at once,
// and whatever was opened is dropped unwritten.
int SignalCode() {
    return platform::QuitSignal() != 0 ? 128 + platform::QuitSignal() : 0;
}

// A fault that follows a signal is the signal's (an open or a read it cut short): the run ends quietly.
int Fail(const std::string& line, int code = BadCommandLine) {
    if (const int stop = SignalCode()) return stop;
    sys::ShowFatalError(line);
    return code;
}

// --help and --version: text that did not reach its reader (a full disk, a closed pipe) is an error, said by
// failure ("... %s", the system's reason).
int Print(const std::string& text, std::string_view failure) {
    errno = 0;
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int code = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%s\n", Format(failure, {texts::ErrorText(code)}).c_str());
    return 1;
}

// --scores: the table printed or exported, and the exit code; or nothing, with options.ScriptPath the entry
// that --play asked for, which the run then plays back as --script would.
std::optional<int> ShowScores(run::Options& options) {
    run::ScoresRequest request;
    request.Table.Adapter = options.Adapter;
    if (options.Daily) {
        const std::optional<run::Day> day =
            options.DailyDate ? run::ParseDay(*options.DailyDate)
                              : run::DayOf(static_cast<std::time_t>(sys::TimeOfDayMs() / 1000));
        if (!day)
            return Fail(Format(Tr("vrtulnik: --daily: %s is not a date YYYY-MM-DD (see --help)"),
                               {run::Quoted(*options.DailyDate)}));
        request.Table.Kind = run::TableKind::Day;
        request.Table.Day = run::FormatDay(*day);
    }
    request.Play = options.PlayEntry;
    request.ExportTo = options.ExportPath;
    request.Site = options.SitePath;
    const run::ScoresResult result = RunScoresHere(request);
    for (const std::string& warning : result.Warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    if (const int stop = SignalCode()) return stop;
    if (result.Code != 0) return Fail(result.Error, result.Code);
    if (result.PlayPath) {
        // From here on the run is the playback of the entry's recording, and nothing of the table's.
        options.ScriptPath = *result.PlayPath;
        options.Scores = false;
        options.Daily = false;
        return std::nullopt;
    }
    return Print(result.Text, Tr("vrtulnik: cannot write the table: %s"));
}

}  // namespace

// Out of memory anywhere, the loading included, ends the run as the old runtime did; the outputs, whose
// owners are gone by the time the handler runs, are dropped unwritten.
int main(int argc, char** argv) try {
    // Before anything is opened: a closed standard descriptor would be taken by the first file opened, which
    // would then get the console's lines; and a signal from now on ends the run cleanly.
    sys::KeepStandardStreams();
    sys::InstallSignalHandlers();
    // Every argument in UTF-8, whatever the system passed main; they live as long as the run.
    const std::vector<std::string> arguments = sys::CommandLineArguments(argc, argv);
    std::vector<std::string_view> args(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    // Every message from here on is in the player's language: --language, else the locale's variables, read
    // by the program itself so that no locale of the system need be installed.
    texts::SetLanguage(run::LanguageAsked(args).value_or(texts::LanguageFromEnvironment(sys::ProcessEnvironment)));
    run::OptionsResult parsed = run::ParseOptions(args);
    if (!parsed.Ok) return Fail(parsed.Error);
    // Changed only where a resume names the recording it plays, or --play the entry it plays back.
    run::Options& options = parsed.Value;
    if ((options.Help || options.Version || options.InfoPath) && !AnswersQuestions())
        return Fail(std::string(Tr("vrtulnik: this build answers no --help, --version or --info")));
    if (options.Help) return Print(run::HelpText(), Tr("vrtulnik: cannot write the help: %s"));
    if (options.Version) return Print(run::VersionText(), Tr("vrtulnik: cannot write the version: %s"));
    if (options.InfoPath) {
        const run::InfoResult info = run::DescribeScript(*options.InfoPath);
        if (!info.Ok) return Fail("vrtulnik: " + info.Error);
        return Print(info.Text, Tr("vrtulnik: cannot write the information: %s"));
    }
    // The verification of many games spreads over copies of this very program, which answer --check.
    LetVerifyRunCopies(true);
    // Recordings replayed headless to answer for them; no game is played. The page's hall of fame asks the
    // page's second program for --check in a worker; a folder of recordings is never the page's to verify.
    if (!options.CheckPaths.empty()) {
        if constexpr (!AnswersChecks) return Fail(std::string(Tr("vrtulnik: this build answers no --check")));
        else return RunChecks(options.CheckPaths);
    }
    if (options.VerifyAllPath) {
        // The page leaves the folder's verification out of its download.
        if constexpr (!platform::HelpTextsKept) return Fail(std::string(Tr("vrtulnik: this build answers no --verify-all")));
        else return VerifyAll(*options.VerifyAllPath);
    }
    if (options.Scores) {
        // The page's program answers no question of the command line, and leaves the tables' code out.
        if constexpr (!platform::HelpTextsKept) return Fail(std::string(Tr("vrtulnik: this build answers no --scores")));
        else if (const std::optional<int> code = ShowScores(options)) return *code;
    }

    // A resumed game is its recording played unseen, then the game live: a playback, that the kept game
    // continues. --resume finds the player's last unfinished game in the folder of kept games.
    if (options.Resume) {
        const std::optional<std::string> last = LastUnfinishedKeptGame();
        if (!last) return Fail(std::string(Tr("vrtulnik: there is no unfinished game to resume")));
        options.ResumeFromPath = *last;
    }
    if (options.ResumeFromPath) {
        options.ScriptPath = options.ResumeFromPath;
        options.AllowCut = true;
    }

    run::Script script;
    std::optional<std::uint64_t> resumeAt;
    // A resumed daily game is still that day's game: its recording says which day.
    std::optional<std::string> resumedDaily;
    const run::CommentReader dailyReader = [&resumedDaily](std::string_view line) {
        constexpr std::string_view Key = "# daily: ";
        if (line.starts_with(Key) && !resumedDaily) resumedDaily = std::string(line.substr(Key.size()));
    };
    if (options.ScriptPath) {
        run::ScriptResult loaded = run::LoadScript(
            *options.ScriptPath, options.AllowCut ? run::CutRecording::Replay : run::CutRecording::Refuse,
            options.ResumeFromPath ? dailyReader : run::CommentReader{});
        if (!loaded.Ok) return Fail("vrtulnik: " + loaded.Error);
        script = std::move(loaded.Value);
    }
    if (options.ResumeFromPath) {
        const bool quit = !script.Events.empty() && script.Events.back().Kind == platform::EventKind::Quit;
        if (!script.Recording || !(script.Cut || quit))
            return Fail(Format(Tr("vrtulnik: %s is no unfinished game: only one a quit ended or a crash cut goes on"),
                               {run::Printable(*options.ResumeFromPath, run::PathLimit)}));
        // The live play goes on from where the old game stopped: its quit, or its last event when it was cut.
        resumeAt = script.Events.empty() ? 0 : script.Events.back().Time;
        script.Events = WithoutQuits(script.Events);
    }
    if (const int stop = SignalCode()) return stop;
    // A recording replays only on the machine it was made on.
    if (script.Seed && options.Seed && *script.Seed != *options.Seed)
        return Fail(Format(Tr("vrtulnik: --seed %s differs from the seed %s of %s (see --help)"),
                           {std::to_string(*options.Seed), std::to_string(*script.Seed),
                            run::Printable(*options.ScriptPath, run::PathLimit)}));
    if (script.ScriptAdapter && options.AdapterGiven && *script.ScriptAdapter != options.Adapter)
        return Fail(Format(Tr("vrtulnik: --adapter %s differs from the adapter %s of %s (see --help)"),
                           {platform::AdapterName(options.Adapter), platform::AdapterName(*script.ScriptAdapter),
                            run::Printable(*options.ScriptPath, run::PathLimit)}));
    const platform::Adapter adapter =
        options.AdapterGiven ? options.Adapter : script.ScriptAdapter.value_or(platform::Adapter::Vga);
    std::optional<std::uint64_t> seed = options.Seed ? options.Seed : script.Seed;
    // The daily game is the seed of today's date (UTC), the same for every player that day.
    std::optional<std::string> daily;
    if (options.Daily) {
        const run::Day today = run::DayOf(static_cast<std::time_t>(sys::TimeOfDayMs() / 1000));
        seed = run::DailySeed(today);
        daily = run::FormatDay(today);
    }
    if (options.ResumeFromPath) daily = resumedDaily;
    // A window starts as the player's window last was, the command line winning; headless and scripted runs,
    // and --no-config, never read the settings file. A bad file is one warning and the defaults. Read with
    // the other inputs, so that what it and the command line say together is checked before any output opens.
    run::WindowStart window = StartWindowFor(options);
    if (std::string complaint = run::MouseSpeedWithoutCapture(options, window.Values); !complaint.empty())
        return Fail(complaint);

    // Every input is read before any output is opened, and every output is tried before the first is opened:
    // a fault found late must not leave a file behind, nor find a pipe's reader already waiting.
    run::RunOutputs outputs = run::MakeOutputs(options, adapter, script.Events, TraceWatcher());
    // A headless run is watched through its outputs alone: when they have all gone, so does the run.
    if (options.Headless) outputs.EndWhenEveryOutputIsGone();
    std::string error;
    if (!outputs.ReadInputs(error)) return Fail("vrtulnik: " + error);
    if (!outputs.CheckNames(error)) return Fail("vrtulnik: " + error);
    // The window's module is checked and loaded before any output is opened, as an input is: a module that is
    // refused ends the run with its one line, and leaves no file behind.
    if (!PrepareWindow(options, error)) return Fail(error, GraphicsStop);
    std::function<void(std::string_view)> console;
    if (outputs.WritesToStandardOutput())
        console = [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        };
    platform::SetConsoleSink(console);
    if (!outputs.Open(error)) return Fail("vrtulnik: " + error);
    if (const int stop = SignalCode()) return stop;

    HostRequest request;
    request.Headless = options.Headless;
    request.FramesGiven = options.Frames.has_value();
    request.ScriptGiven = options.ScriptPath.has_value();
    request.Script = std::move(script.Events);
    request.ResumeAt = resumeAt;
    if (!window.Warning.empty()) std::fprintf(stderr, "%s\n", window.Warning.c_str());
    request.Machine = window.Values;
    request.Settings = std::move(window.Keeper);
    run::RecordingOrigin origin;
    if (outputs.DescribesRun()) {
        origin = DescribeRun(request, args);
        origin.Daily = daily;
    }
    const std::unique_ptr<platform::Host> host = MakeHost(std::move(request));
    platform::SetHost(host.get());
    platform::SetMachineAdapter(adapter);
    platform::SetFixedSeed(seed);
    platform::SetFrameLimit(options.Frames);

    // Module start-up, in the order the units depend on each other.
    input::StartMysModule();
    objects::StartBodModule();
    if (outputs.DescribesRun()) {
        // The wall clock, never the game's: the date says when the recording was made, and nothing replays it.
        origin.Started = std::time(nullptr);
    }
    outputs.Begin({platform::SeedInUse(), adapter, std::move(origin)});

    // A playback that seeks back runs the game again from its start; an output written as it goes would
    // then go back in time, so those playbacks only seek on.
    platform::AllowRestart(outputs.LetTimeGoBack());
    // A playback keeps the machine every few seconds of game time, so that a seek goes back (or on) only to
    // the last frame end kept before its target; the rules' part of it is copied here.
    if (platform::MachineSnapshotsBuilt) platform::SetRulesKeeper(game::RulesOfTheRun());
    platform::SetSeekObserver([&outputs, &console](const platform::SeekNote& note) {
        if (note.Landed) platform::SetConsoleSink(console);
        outputs.OnSeek(note);
    });
    platform::SetLiveObserver([&outputs](const platform::GoneLive& note) { outputs.OnGoneLive(note); });
    int code = 0;
    // The frame whose end a seek put the machine back to, from which the game goes on.
    std::optional<std::uint64_t> goOnFrom;
    // The game runs in main itself: the page sleeps inside it, with only the functions that
    // web/asyncify-functions.txt lists on the stack.
    for (bool again = true; again;) {
        again = false;
        try {
            if (goOnFrom)
                game::Game().RunFrom(&outputs, *goOnFrom);
            else
                game::Game().Run(&outputs);
        } catch (const platform::ProgramExit& exit) {
            code = exit.Code;
        } catch (const platform::RestartRequest& restart) {
            goOnFrom.reset();
            if (platform::MachineSnapshotsBuilt && restart.From) {
                // The whole machine, the rules included, as it stood at that frame's end.
                platform::RestoreMachine(*restart.From);
                goOnFrom = restart.From->Frame;
            } else {
                // Every module as the start-up above left it; the game's own state is set up again by Run.
                platform::ResetMachineForRestart();
            }
            // The console's lines up to the seek's target were written when the viewer first passed them.
            // (After the reset: a seek to the start lands in it, and its landing gives the console back.)
            platform::SetConsoleSink([](std::string_view) {});
            if (!platform::MachineSnapshotsBuilt || !restart.From) {
                input::StartMysModule();
                objects::StartBodModule();
            }
            again = true;
        }
    }
    platform::SetSeekObserver({});
    platform::SetLiveObserver({});
    // However the program ends, the event routine never outlives it and the display is given back.
    input::RemoveHandler();
    host->Close();
    if (code == 0 && platform::QuitSignal() != 0) code = 128 + platform::QuitSignal();
    // Each in its turn: the clip holds its last screen until the game time at the end, the trace gives its
    // verdict, and the recording ends with the code the program ends with.
    code = outputs.Finish(code);
    if (const std::optional<std::string> kept = outputs.KeptGame()) AfterGameKeptHere(*kept);
    // A playback's last picture stays until the viewer is done with it, the trace and every output whole by
    // now; the code is the run's, whatever ends the hold.
    host->RunEnded(code);
    host->Close();
    platform::SetHost(nullptr);
    return code;
} catch (const std::bad_alloc&) {
    // Written without allocating: memory is what ran out.
    const std::string_view line = Tr("Runtime error 203: out of memory");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    return OutOfMemory;
}
