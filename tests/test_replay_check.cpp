// SPDX-License-Identifier: MIT
// Recordings replayed headless inside the process: the very game a headless run of the recording plays,
// however many run one after another, and --check's lines about them.

#include "replay_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/quit.hpp"
#include "run/recordings/script.hpp"
#include "support/file_text.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::RunProgram;

std::string Golden(const std::string& name) {
    return std::string(VRTULNIK_TEST_DIR) + "/golden/" + name;
}

// What a separate headless run's trace says of the report, the last frame and its game time.
struct Traced {
    std::string Report;  // the report record up to its screen
    std::uint64_t Frames = 0;
    std::uint64_t Time = 0;
};

Traced Trace(const std::string& script) {
    testsupport::TempDir dir;
    const auto r = RunProgram({"--headless", "--script", script, "--trace", dir / "t.jsonl"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::string trace = testsupport::ReadWholeFile(dir / "t.jsonl");
    Traced traced;
    const std::size_t report = trace.find("{\"event\":\"report\"");
    traced.Report = trace.substr(report, trace.find(",\"screen\"", report) - report);
    const std::size_t lastFrame = trace.rfind("{\"event\":\"frame\"", report);
    traced.Frames = std::stoull(trace.substr(trace.find("\"frame\":", lastFrame + 10) + 8));
    traced.Time = std::stoull(trace.substr(trace.find("\"time\":", lastFrame) + 7));
    return traced;
}

// The report record a replay's figures make, in the trace's words.
std::string AsRecord(const run::ReportFigures& f) {
    return "{\"event\":\"report\",\"EnemyRate\":" + std::to_string(f.EnemyRate) + ",\"ShotRate\":" +
           std::to_string(f.ShotRate) + ",\"HitCount\":" + std::to_string(f.Hits) + ",\"EnemyCount\":" +
           std::to_string(f.Enemies) + ",\"ShotCount\":" + std::to_string(f.Shots) + ",\"Lives\":" +
           std::to_string(f.Lives);
}

TEST(ReplayCheck, AReplayIsTheGameAHeadlessRunPlaysGameAfterGame) {
    // Several games one after another in this process, the first again at the end: each is its own game,
    // as a fresh process plays it, on either adapter.
    const std::vector<std::string> names = {"bombing_vga.script", "lost_ega.script", "keys_ega.script",
                                            "buttons_sweep_vga.script", "bombing_vga.script"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const run::ScriptResult script = run::LoadScript(Golden(name));
        ASSERT_TRUE(script.Ok) << script.Error;
        const std::optional<run::Replayed> replay = ReplayEvents(
            *script.Value.Seed, script.Value.ScriptAdapter.value_or(platform::Adapter::Vga), script.Value.Events);
        ASSERT_TRUE(replay);
        const Traced traced = Trace(Golden(name));
        EXPECT_EQ(AsRecord(replay->Figures), traced.Report);
        EXPECT_EQ(replay->Frames, traced.Frames);
        EXPECT_EQ(replay->GameTime, traced.Time);
        EXPECT_EQ(platform::FramesRun(), 0u) << "the machine is left for the next game";
    }
}

TEST(ReplayCheck, CheckLinesSayWhatEachFileGaveAndAreReadBack) {
    testsupport::TempDir dir;
    const auto made = RunProgram({"--headless", "--script", Golden("bombing_vga.script"), "--record", dir / "a.rec"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    testsupport::WriteWholeFile(dir / "s.script", "seed 4\n0 move 1 2\n");

    const std::string line = CheckLine(dir / "a.rec");
    EXPECT_EQ(line, "check: replayed enemies=12 hits=6 shots=33 enemy-rate=50 shot-rate=18 lives=0 time=32450 "
                    "frames=118 " + (dir / "a.rec"));
    const std::optional<run::Replayed> read = ReadCheckLine(line, dir / "a.rec");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Figures.Hits, 6);
    EXPECT_EQ(read->Figures.Shots, 33);
    EXPECT_EQ(read->Figures.Lives, 0);
    EXPECT_EQ(read->GameTime, 32450u);
    EXPECT_EQ(read->Frames, 118u);
    // A line of another file, or one that is not a replay, is no replay of this one.
    EXPECT_FALSE(ReadCheckLine(line, dir / "b.rec"));
    EXPECT_FALSE(ReadCheckLine("check: no-report " + (dir / "a.rec"), dir / "a.rec"));
    EXPECT_FALSE(ReadCheckLine(line.substr(0, line.find(" time=")), dir / "a.rec"));

    EXPECT_EQ(CheckLine(dir / "s.script"),
              "check: unreadable " + (dir / "s.script") + ": its first line is not '# vrtulnik recording'");
    EXPECT_EQ(CheckLine(dir / "none"), "check: unreadable " + (dir / "none") +
                                           ": cannot open: No such file or directory");
    EXPECT_EQ(CheckLine(dir.Path()), "check: unreadable " + dir.Path() + ": is not a regular file");
}

TEST(ReplayCheck, CheckPrintsOneLineAFileInTheirOrderAndEndsWithZero) {
    testsupport::TempDir dir;
    const auto made = RunProgram({"--headless", "--script", Golden("keys_ega.script"), "--record", dir / "k.rec"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    // Repeated, and more files after its value; the same file twice is replayed twice.
    const auto r = RunProgram({"--check", dir / "k.rec", dir / "none", "--check=" + (dir / "k.rec")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const std::string replayed = CheckLine(dir / "k.rec");
    EXPECT_EQ(r.Out, replayed + "\n" + CheckLine(dir / "none") + "\n" + replayed + "\n");
    // The machine's lines are never translated; the reason is in the language asked for.
    const auto czech = RunProgram({"--language", "cs", "--check", dir / "k.rec", dir / "none"});
    EXPECT_EQ(czech.Out.substr(0, czech.Out.find('\n')), replayed);
    EXPECT_NE(czech.Out.find("check: unreadable " + (dir / "none") + ": nelze otevrit"), std::string::npos) << czech.Out;
    // A game's options mean nothing to it.
    const auto bad = RunProgram({"--check", dir / "k.rec", "--seed", "4"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_EQ(bad.Out, "");
}

TEST(ReplayCheck, ProgressIsOneLineRewrittenOnceASecondHasPassedAndWipedAtTheEnd) {
    std::string written;
    std::uint64_t clock = 5000;
    const run::VerifyProgress progress =
        ProgressLine([&](std::string_view text) { written += text; }, [&] { return clock; });
    const struct {
        std::uint64_t at;
        std::size_t done;
        const char* adds;
    } steps[] = {
        {5000, 0, ""},
        {5400, 2, ""},
        {5999, 3, ""},
        {6000, 3, "\rverifying 3 of 9 recordings\033[K"},
        {6100, 3, ""},
        {6200, 8, "\rverifying 8 of 9 recordings\033[K"},
        {6300, 9, "\r\033[K"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        clock = step.at;
        written.clear();
        progress(step.done, 9);
        EXPECT_EQ(written, step.adds);
    }
    // A verification done within the second leaves nothing to wipe.
    written.clear();
    clock = 0;
    const run::VerifyProgress quick = ProgressLine([&](std::string_view text) { written += text; }, [&] { return clock; });
    quick(0, 4);
    clock = 999;
    quick(3, 4);
    quick(4, 4);
    EXPECT_EQ(written, "");
}

TEST(ReplayCheck, TheVerifierJudgesEachGameInItsOrderAndTellsHowFarItIs) {
    testsupport::TempDir dir;
    ASSERT_EQ(RunProgram({"--headless", "--script", Golden("keys_ega.script"), "--record", dir / "k.rec"}).ExitCode, 0);
    const std::string good = testsupport::ReadWholeFile(dir / "k.rec");
    std::string forged = good;
    forged.replace(forged.find(" lives="), 8, " lives=9");
    testsupport::WriteWholeFile(dir / "forged.rec", forged);
    std::vector<run::KeptGame> games = {run::ReadKeptGame(good, dir / "k.rec"), run::ReadKeptGame("seed 1\n", dir / "s"),
                                        run::ReadKeptGame(forged, dir / "forged.rec")};
    std::vector<std::pair<std::size_t, std::size_t>> told;
    // Outside the game's program the verifier starts no copies: this very test program would be their program.
    const std::vector<run::Verdict> verdicts =
        VerifyKeptGames(games, [&](std::size_t done, std::size_t of) { told.emplace_back(done, of); });
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_EQ(verdicts[0].Is, run::Standing::Verified) << verdicts[0].Why;
    ASSERT_TRUE(verdicts[0].Replay);
    EXPECT_EQ(verdicts[0].Replay->Figures, *run::ReadKeptGame(good, "g").Report);
    EXPECT_EQ(verdicts[1].Is, run::Standing::Unreadable);
    EXPECT_FALSE(verdicts[1].Replay) << "an unreadable file is not replayed";
    EXPECT_EQ(verdicts[2].Is, run::Standing::NotVerified);
    EXPECT_NE(verdicts[2].Why.find("lives=9"), std::string::npos) << verdicts[2].Why;
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), (std::pair<std::size_t, std::size_t>{1, 3})) << "the unreadable one is done at once";
    EXPECT_EQ(told.back(), (std::pair<std::size_t, std::size_t>{3, 3}));
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

}  // namespace
