// SPDX-License-Identifier: MIT
// The frame ends a playback keeps, and the seeks that go on from them: every seek, back or on, at the kept
// frame ends themselves, a millisecond either side and between them, lands on the frame a fresh run of the
// recording gives, with the same trace record and the same screen, and plays on as the fresh run does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/hra.hpp"
#include "game/observer.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/hosts/play_engine.hpp"
#include "platform/hosts/snapshot_store.hpp"
#include "platform/random.hpp"
#include "platform/restart.hpp"
#include "run/recordings/script.hpp"
#include "run/trace/screen_hash.hpp"
#include "run/trace/trace.hpp"
#include "support/engine_playback.hpp"

namespace {

using platform::KeptFrame;
using platform::SnapshotStore;
using testsupport::PlaybackMs;

KeptFrame FrameAt(std::uint64_t frame, std::uint64_t time) {
    KeptFrame kept;
    kept.Machine.Frame = frame;
    kept.Machine.Time = time;
    return kept;
}

TEST(SnapshotStore, KeepsAFrameEndEverySpacingAndFindsTheLastOneStrictlyBeforeATarget) {
    SnapshotStore store(1000);
    EXPECT_FALSE(store.Due(999));
    EXPECT_EQ(store.Before(UINT64_MAX), nullptr);
    ASSERT_TRUE(store.Due(1000));
    store.Keep(FrameAt(4, 1100));
    // The spacing counts from the frame end kept, not from the last multiple of it.
    EXPECT_FALSE(store.Due(2099));
    ASSERT_TRUE(store.Due(2100));
    store.Keep(FrameAt(8, 2200));
    // A run going again over frames already kept keeps nothing again.
    EXPECT_FALSE(store.Due(1100));
    EXPECT_FALSE(store.Due(2200));
    const struct {
        std::uint64_t target;
        std::optional<std::uint64_t> frame;
    } cases[] = {{0, std::nullopt}, {1100, std::nullopt}, {1101, 4}, {2200, 4}, {2201, 8}, {UINT64_MAX, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const KeptFrame* kept = store.Before(c.target);
        ASSERT_EQ(kept != nullptr, c.frame.has_value());
        if (kept) {
            EXPECT_EQ(kept->Machine.Frame, *c.frame);
        }
    }
    EXPECT_EQ(store.Count(), 2u);
    EXPECT_GE(store.Bytes(), 2 * sizeof(KeptFrame));
}

std::string ScreenHex() {
    return run::HashHex(run::ScreenHash(platform::Screen()));
}

// Every frame's trace record (its screen hashed) and the report's, by frame number, as the trace writes
// them: nothing while a seek runs unseen.
class Frames : public game::Observer {
public:
    std::vector<std::optional<std::string>> records;  // by frame; [0] unused
    std::optional<std::string> report;
    std::vector<std::uint64_t> times;                 // each frame's end, by frame
    bool seeking = false;

    void OnStart(const game::Hra&) override {}
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override {
        if (seeking) return;
        if (records.size() <= frame) {
            records.resize(frame + 1);
            times.resize(frame + 1);
        }
        const std::string record = run::FrameRecord(hra, frame, platform::GameTime(), ScreenHex());
        // A frame the playback shows twice (it went back over it) must look the same each time.
        if (records[frame]) {
            EXPECT_EQ(*records[frame], record) << "frame " << frame << " shown again differs";
        }
        records[frame] = record;
        times[frame] = platform::GameTime();
    }
    void OnReport(const game::Hra& hra) override {
        if (!seeking) report = run::ReportRecord(hra, ScreenHex());
    }
    void OnReportDone(const game::Hra&) override {}
};

run::Script Golden(const std::string& name) {
    run::ScriptResult loaded =
        run::LoadScript(std::string(VRTULNIK_TEST_DIR) + "/golden/" + name, run::CutRecording::Refuse);
    EXPECT_TRUE(loaded.Ok) << loaded.Error;
    return loaded.Value;
}

platform::Adapter AdapterOf(const run::Script& script) {
    return script.ScriptAdapter.value_or(platform::Adapter::Vga);
}

// The recording played headless from its start, once, as a fresh process plays it.
Frames FreshRun(const run::Script& script) {
    platform::HeadlessHost host(script.Events, false);
    Frames frames;
    testsupport::RunProgram(host, AdapterOf(script), script.Seed, &frames);
    return frames;
}

// The golden games are short: the playbacks keep a frame end every second of game time.
constexpr std::uint64_t Spacing = 1000;

// The frame ends a playback keeps, found from the fresh run's frame times by the store's own rule.
std::vector<std::uint64_t> KeptTimes(const Frames& fresh) {
    SnapshotStore store(Spacing);
    std::vector<std::uint64_t> kept;
    for (std::size_t f = 1; f < fresh.times.size(); ++f)
        if (store.Due(fresh.times[f])) {
            store.Keep(FrameAt(f, fresh.times[f]));
            kept.push_back(fresh.times[f]);
        }
    return kept;
}

// The first frame whose end is at or after target: where a seek to target lands.
std::uint64_t LandingFrame(const Frames& fresh, std::uint64_t target) {
    for (std::size_t f = 1; f < fresh.times.size(); ++f)
        if (fresh.times[f] >= target) return f;
    return 0;
}

platform::PlayRules WindowRules() {
    platform::PlayRules rules;
    rules.SnapshotEveryMs = Spacing;
    return rules;
}

// The page's rules: a seek back runs again at the next pause, not from the key's handler.
platform::PlayRules PageRules() {
    platform::PlayRules rules;
    rules.RestartAtOnce = false;
    rules.LookAtSeekStart = false;
    rules.SnapshotEveryMs = Spacing;
    return rules;
}

struct Landing {
    std::uint64_t target;
    platform::SeekNote note;
};

TEST(SnapshotStore, EverySeekLandsOnTheFrameAFreshRunGivesAndPlaysOnAsItDoes) {
    const struct {
        const char* script;
        bool page;
    } cases[] = {{"buttons_sweep_vga.script", false}, {"keys_ega.script", false}, {"bombing_vga.script", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SCOPED_TRACE(c.page ? "page" : "window");
        const run::Script script = Golden(c.script);
        const Frames fresh = FreshRun(script);
        const std::vector<std::uint64_t> kept = KeptTimes(fresh);
        ASSERT_GE(kept.size(), 15u) << "the recording is long enough to keep many frame ends";
        const std::uint64_t end = fresh.times.back();

        // Back from late in the game to kept frame ends, a millisecond either side of them and between
        // them, to the start and to before the first one kept; and on again, past several kept ones.
        std::vector<std::uint64_t> targets = {0, kept[0] - 1, kept[0], kept[0] + 1};
        for (const std::size_t i : {std::size_t{3}, kept.size() / 2, kept.size() - 6}) {
            targets.push_back(kept[i]);
            targets.push_back(kept[i] + 1);
            targets.push_back(kept[i] - 1);
            targets.push_back((kept[i] + kept[i + 1]) / 2);
        }
        targets.push_back(end - 3000);  // on, from wherever the last seek left the playback
        targets.push_back(kept[5] + 7);

        testsupport::PlaybackClock clock;
        platform::PlayEngine engine(clock, c.page ? PageRules() : WindowRules(), script.Events);
        clock.engine = &engine;
        testsupport::PlaybackHost host(engine);
        Frames shown;
        std::vector<Landing> landings;
        std::size_t next = 0;
        std::uint64_t asked = 0;
        // Each seek is asked for a little after the last one landed, the playback going on meanwhile.
        std::function<void()> seekNext = [&] {
            if (next == targets.size()) return;
            asked = targets[next++];
            engine.SeekTo(asked);
            if (!engine.Seeking()) clock.script.emplace_back(clock.now + 700 * PlaybackMs, seekNext);
        };
        platform::SetSeekObserver([&](const platform::SeekNote& note) {
            shown.seeking = !note.Landed;
            if (note.Landed) landings.push_back({asked, note});
        });
        clock.onLanded = [&] { clock.script.emplace_back(clock.now + 700 * PlaybackMs, seekNext); };
        clock.At(end - 10'000, seekNext);
        const testsupport::ProgramRestarts restarts =
            testsupport::RunProgram(host, AdapterOf(script), script.Seed, &shown);
        platform::SetSeekObserver({});

        ASSERT_EQ(landings.size(), targets.size());
        for (const Landing& l : landings) {
            SCOPED_TRACE(l.target);
            const std::uint64_t frame = l.target == 0 ? 0 : LandingFrame(fresh, l.target);
            EXPECT_EQ(l.note.ToFrame, frame);
            if (frame > 0) {
                EXPECT_EQ(l.note.ToTime, fresh.times[frame]);
            }
        }
        // Every frame the playback showed, before its seeks, after them and at each landing, is the fresh
        // run's, record for record and screen for screen; and so is the report.
        std::size_t compared = 0;
        for (std::size_t f = 1; f < shown.records.size(); ++f) {
            if (!shown.records[f]) continue;
            ASSERT_LT(f, fresh.records.size());
            EXPECT_EQ(*shown.records[f], *fresh.records[f]);
            ++compared;
        }
        EXPECT_GT(compared, fresh.records.size() / 2);
        ASSERT_TRUE(shown.report);
        EXPECT_EQ(*shown.report, *fresh.report);
        // The seeks went on from kept frame ends, but for those to where none is kept before the target.
        EXPECT_GE(restarts.FromSnapshot, 10);
        EXPECT_GE(restarts.FromStart, 1);
        EXPECT_GE(engine.Snapshots().Count(), kept.size() - 1);

        // The landings are the frames a fresh process runs with --frames, its trace's last frame record.
        for (const std::size_t i : {std::size_t{2}, std::size_t{9}, landings.size() - 2}) {
            const std::uint64_t frame = landings[i].note.ToFrame;
            ASSERT_GT(frame, 0u);
            const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "snapshot_store";
            std::filesystem::create_directories(dir);
            const std::filesystem::path trace = dir / "frames.trace";
            const std::string command = std::string("exec ") + VRTULNIK_BINARY + " --headless --script '" +
                                        VRTULNIK_TEST_DIR + "/golden/" + c.script + "' --frames " +
                                        std::to_string(frame) + " --trace '" + trace.string() + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(trace);
            std::string line;
            std::string last;
            while (std::getline(in, line))
                if (line.rfind(R"({"event":"frame")", 0) == 0) last = line;
            EXPECT_EQ(last, *shown.records[frame]) << "frame " << frame;
        }
    }
}

}  // namespace
