// SPDX-License-Identifier: MIT
// What a playback's seek back costs, in a recording of a minute and of an hour: the busy game (both buttons
// held, the pointer sweeping the band, an event every pause) cut at its length, played on the play engine by
// the real game on a clock that stands until the engine waits, four seeks back by ten seconds from near its
// end, each timed from the key to the landing. With the kept frame ends (the playback's own) and without
// (each seek back runs the game again from its start). The counters say how many frame ends were kept and
// about how many bytes they hold.
//
// The script is bench/busy_game.py's; VRTULNIK_BENCH_SCRIPT names it, else it is written to a temporary file.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "game/hra.hpp"
#include "game/observer.hpp"
#include "platform/hosts/play_engine.hpp"
#include "run/recordings/script.hpp"
#include "support/engine_playback.hpp"

namespace {

using Clock = std::chrono::steady_clock;

const run::Script& BusyGame() {
    static const run::Script script = [] {
        std::string path;
        if (const char* given = std::getenv("VRTULNIK_BENCH_SCRIPT")) {
            path = given;
        } else {
            path = (std::filesystem::temp_directory_path() / "vrtulnik-bench-busy.script").string();
            const std::string command = "python3 '" VRTULNIK_SOURCE_DIR "/bench/busy_game.py' --write '" + path + "'";
            if (std::system(command.c_str()) != 0) return run::Script{};
        }
        run::ScriptResult loaded = run::LoadScript(path, run::CutRecording::Refuse);
        return loaded.Ok ? std::move(loaded.Value) : run::Script{};
    }();
    return script;
}

// The busy game's first minutes, ended there by a quit.
platform::EventList Cut(const platform::EventList& events, std::uint64_t lengthMs) {
    platform::EventList cut;
    for (const platform::InputEvent e : events) {
        if (e.Time >= lengthMs) break;
        cut.push_back(e);
    }
    cut.push_back({lengthMs, platform::EventKind::Quit, 0, 0});
    return cut;
}

class NoObserver : public game::Observer {
public:
    void OnStart(const game::Hra&) override {}
    void OnFrame(const game::Hra&, std::uint64_t) override {}
    void OnReport(const game::Hra&) override {}
    void OnReportDone(const game::Hra&) override {}
};

// range(0): the recording's minutes; range(1): 1 with the kept frame ends, 0 without.
void BM_SeekBack(benchmark::State& state) {
    const run::Script& busy = BusyGame();
    if (busy.Events.empty()) {
        state.SkipWithError("no busy game (python3 bench/busy_game.py)");
        return;
    }
    const std::uint64_t lengthMs = static_cast<std::uint64_t>(state.range(0)) * 60'000;
    const bool keep = state.range(1) != 0;
    const platform::EventList events = Cut(busy.Events, lengthMs);
    constexpr int Seeks = 4;
    constexpr std::uint64_t Step = 10'000;
    std::size_t keptBytes = 0;
    std::size_t kept = 0;
    std::size_t heapBytes = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = mallinfo2().uordblks;
        testsupport::PlaybackClock clock;
        platform::PlayRules rules;
        // Never due: the playback keeps nothing, and every seek back runs the game again from its start.
        if (!keep) rules.SnapshotEveryMs = UINT64_MAX / 2;
        platform::PlayEngine engine(clock, rules, events);
        clock.engine = &engine;
        testsupport::PlaybackHost host(engine);
        int done = 0;
        Clock::time_point asked;
        double seconds = 0;
        std::function<void()> seekBack = [&] {
            asked = Clock::now();
            engine.SeekTo(engine.Position() - Step);
        };
        clock.onLanded = [&] {
            seconds += std::chrono::duration<double>(Clock::now() - asked).count();
            if (++done < Seeks) clock.script.emplace_back(clock.now + testsupport::PlaybackMs, seekBack);
        };
        clock.At(lengthMs - 5'000, seekBack);
        NoObserver observer;
        testsupport::RunProgram(host, platform::Adapter::Vga, busy.Seed, &observer);
        if (done != Seeks) {
            state.SkipWithError("the seeks did not all land");
            return;
        }
        state.SetIterationTime(seconds / Seeks);
        keptBytes = engine.Snapshots().Bytes();
        kept = engine.Snapshots().Count();
        // What the heap holds at the end beyond what it held before: the kept frame ends, with the
        // allocator's own overhead, and the recording's copy in the engine.
        heapBytes = mallinfo2().uordblks - heapBefore;
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["kept_bytes"] = static_cast<double>(keptBytes);
    state.counters["heap_bytes"] = static_cast<double>(heapBytes);
    state.SetLabel(std::to_string(state.range(0)) + " min, " + (keep ? "kept frame ends" : "from the start"));
}
BENCHMARK(BM_SeekBack)
    ->ArgsProduct({{1, 60}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
