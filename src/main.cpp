// Reads the machine's options, chooses a host and runs the game's main sequence on it.

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "make_host.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "run/options.hpp"
#include "run/output_file.hpp"
#include "run/recorder.hpp"
#include "run/run_observer.hpp"
#include "run/script.hpp"

namespace {

constexpr int BadCommandLine = 2;

int Fail(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    return BadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const run::OptionsResult parsed = run::ParseOptions(args);
    if (!parsed.Ok) return Fail(parsed.Error);
    const run::Options& options = parsed.Value;
    if (options.Help) {
        std::fputs(run::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::fputs(run::VersionText().c_str(), stdout);
        return 0;
    }

    run::Script script;
    if (options.ScriptPath) {
        run::ScriptResult loaded = run::LoadScript(*options.ScriptPath);
        if (!loaded.Ok) return Fail("vrtulnik: " + loaded.Error);
        script = std::move(loaded.Value);
    }
    // A recording replays only on the machine it was made on.
    if (script.Seed && options.Seed && *script.Seed != *options.Seed)
        return Fail("vrtulnik: --seed " + std::to_string(*options.Seed) + " differs from the seed " +
                    std::to_string(*script.Seed) + " of " + *options.ScriptPath + " (see --help)");
    if (script.ScriptAdapter && options.AdapterGiven && *script.ScriptAdapter != options.Adapter)
        return Fail("vrtulnik: --adapter " + std::string(platform::AdapterName(options.Adapter)) +
                    " differs from the adapter " + std::string(platform::AdapterName(*script.ScriptAdapter)) +
                    " of " + *options.ScriptPath + " (see --help)");
    const platform::Adapter adapter =
        options.AdapterGiven ? options.Adapter : script.ScriptAdapter.value_or(platform::Adapter::Vga);
    const std::optional<std::uint64_t> seed = options.Seed ? options.Seed : script.Seed;

    run::RunObserver observer(adapter);
    std::string error;
    if (options.TracePath && !observer.OpenTrace(*options.TracePath, error)) return Fail("vrtulnik: " + error);
    if (options.VerifyPath && !observer.LoadVerify(*options.VerifyPath, error)) return Fail("vrtulnik: " + error);
    // Screenshots are written late, so their places are tried now: a bad path stops the run before it starts.
    for (const auto& [frame, path] : options.Shots) {
        if (!run::CanWrite(path, error)) return Fail("vrtulnik: " + error);
        observer.AddShot(frame, path);
    }
    if (options.ScreenshotPath) {
        if (!run::CanWrite(*options.ScreenshotPath, error)) return Fail("vrtulnik: " + error);
        observer.SetScreenshot(*options.ScreenshotPath);
    }
    std::unique_ptr<run::Recorder> recorder;
    if (options.RecordPath) {
        recorder = std::make_unique<run::Recorder>();
        if (!recorder->Open(*options.RecordPath, error)) return Fail("vrtulnik: " + error);
    }

    HostRequest request;
    request.Headless = options.Headless;
    request.FramesGiven = options.Frames.has_value();
    request.ScriptGiven = options.ScriptPath.has_value();
    request.Script = std::move(script.Events);
    request.Scale = options.Scale;
    request.Fullscreen = options.Fullscreen;
    request.Capture = options.Capture;
    const std::unique_ptr<platform::Host> host = MakeHost(std::move(request));
    observer.SetWatcher(TraceWatcher());
    platform::SetHost(host.get());
    platform::SetMachineAdapter(adapter);
    platform::SetFixedSeed(seed);
    platform::SetFrameLimit(options.Frames);
    platform::InstallSignalHandlers();

    // Module start-up, in the order the units depend on each other.
    input::StartMysModule();
    objects::StartBodModule();
    if (recorder) recorder->Start(platform::SeedInUse(), adapter);

    int code = 0;
    try {
        game::Game().Run(&observer);
    } catch (const platform::ProgramExit& exit) {
        code = exit.Code;
    } catch (const std::bad_alloc&) {
        platform::WriteLine("Runtime error 203: out of memory");
        code = 203;
    }
    // However the program ends, the event routine never outlives it and the display is given back.
    input::RemoveHandler();
    host->Close();
    if (code == 0 && platform::QuitSignal() != 0) code = 128 + platform::QuitSignal();
    if (recorder) recorder->Finish();
    code = observer.Finish(code);
    platform::SetHost(nullptr);
    return code;
}
