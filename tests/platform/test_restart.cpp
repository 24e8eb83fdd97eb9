// SPDX-License-Identifier: MIT
// The game run again from its start in the same process, as a playback's seek back runs it: through the
// same steps as the program (the request thrown from inside a pause, the machine reset, the modules
// started), it must be the very game a fresh process plays.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/hra.hpp"
#include "game/observer.hpp"
#include "input/mys.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "platform/restart.hpp"
#include "run/trace/screen_hash.hpp"
#include "run/recordings/script.hpp"
#include "run/trace/trace.hpp"

namespace {

// The headless machine, which asks once for a restart from inside its pause number restartAt, and whose
// clock of day moves on at every reading, so that a game seeded from it again would be another game.
class RestartingHost : public platform::Host {
public:
    RestartingHost(platform::EventList events, std::optional<std::uint64_t> restartAt)
        : events_(std::move(events)), restartAt_(restartAt) {
        Fresh();
    }
    bool Open(platform::Adapter adapter) override { return inner_->Open(adapter); }
    void Close() override {}
    void Present(const platform::Framebuffer&, const platform::ScreenChange&) override {}
    void Pause(std::uint64_t start, std::uint16_t ms) override {
        if (restartAt_ && ++pauses_ == *restartAt_) {
            restartAt_.reset();
            Fresh();
            platform::RequestRestart();
        }
        inner_->Pause(start, ms);
    }
    std::uint64_t WaitForInput(std::uint64_t now) override { return inner_->WaitForInput(now); }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t now) override { return inner_->QuitRequested(now); }
    void FrameEnded(std::uint64_t frame) override { inner_->FrameEnded(frame); }
    std::uint64_t TimeOfDayMs() const override { return ++clock_; }

private:
    void Fresh() { inner_ = std::make_unique<platform::HeadlessHost>(events_, false); }
    platform::EventList events_;
    std::optional<std::uint64_t> restartAt_;
    std::uint64_t pauses_ = 0;
    mutable std::uint64_t clock_ = 1000;
    std::unique_ptr<platform::HeadlessHost> inner_;
};

// Every record of each run of the game, the screen hashed at each.
class Records : public game::Observer {
public:
    void OnStart(const game::Hra& hra) override {
        runs.emplace_back();
        runs.back().push_back(run::StartRecord(hra, platform::MachineAdapter(), platform::SeedInUse()));
    }
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override {
        runs.back().push_back(run::FrameRecord(hra, frame, platform::GameTime(), Hash()));
    }
    void OnReport(const game::Hra& hra) override { runs.back().push_back(run::ReportRecord(hra, Hash())); }
    void OnReportDone(const game::Hra&) override {}
    std::vector<std::vector<std::string>> runs;

private:
    static std::string Hash() { return run::HashHex(run::ScreenHash(platform::Screen())); }
};

// The program's start-up and its run loop, restart included.
std::vector<std::vector<std::string>> Play(const run::Script& script, std::optional<std::uint64_t> restartAt) {
    platform::ResetGraph();
    platform::ResetCrt();
    platform::ResetQuit();
    platform::ResetMouseDriver();
    RestartingHost host(script.Events, restartAt);
    platform::SetHost(&host);
    platform::SetConsoleSink([](std::string_view) {});
    platform::SetMachineAdapter(script.ScriptAdapter.value_or(platform::Adapter::Vga));
    platform::SetFixedSeed(script.Seed);
    input::StartMysModule();
    objects::StartBodModule();
    Records records;
    for (bool again = true; again;) {
        again = false;
        try {
            game::Game().Run(&records);
        } catch (const platform::ProgramExit&) {
        } catch (const platform::RestartRequest&) {
            platform::ResetMachineForRestart();
            input::StartMysModule();
            objects::StartBodModule();
            again = true;
        }
    }
    platform::SetConsoleSink({});
    platform::SetFixedSeed(std::nullopt);
    platform::SetHost(nullptr);
    platform::ResetQuit();
    return records.runs;
}

run::Script Golden(const std::string& name) {
    run::ScriptResult loaded =
        run::LoadScript(std::string(VRTULNIK_TEST_DIR) + "/golden/" + name, run::CutRecording::Refuse);
    EXPECT_TRUE(loaded.Ok) << loaded.Error;
    return loaded.Value;
}

TEST(Restart, AGameRunAgainFromInsideAPauseIsTheGameAFreshProcessPlays) {
    // Restarts in the first frame, and deep in games with objects in every list, a button held and keys
    // waiting; on either adapter.
    const struct {
        const char* script;
        std::uint64_t pause;
    } cases[] = {{"bombing_vga.script", 1}, {"bombing_vga.script", 503}, {"keys_ega.script", 57},
                 {"lost_ega.script", 153}, {"buttons_sweep_vga.script", 901}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SCOPED_TRACE(c.pause);
        const run::Script script = Golden(c.script);
        const auto fresh = Play(script, std::nullopt);
        ASSERT_EQ(fresh.size(), 1u);
        ASSERT_GT(fresh[0].size(), c.pause / 5 + 2) << "the game runs past the restart";
        const auto restarted = Play(script, c.pause);
        ASSERT_EQ(restarted.size(), 2u);
        // The first run got as far as the frames before the pause that asked for the restart.
        const std::size_t before = 1 + (c.pause - 1) / 5;
        ASSERT_EQ(restarted[0].size(), before);
        EXPECT_TRUE(std::equal(restarted[0].begin(), restarted[0].end(), fresh[0].begin()));
        EXPECT_EQ(restarted[1], fresh[0]) << "the game run again is the whole game, record for record";
    }
}

TEST(Restart, AGameSeededFromTheClockRunsAgainWithTheSameSeed) {
    run::Script script = Golden("bombing_vga.script");
    script.Seed.reset();
    const auto runs = Play(script, 333);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].front(), runs[0].front()) << "the start record names the same seed";
    ASSERT_GT(runs[1].size(), runs[0].size());
    EXPECT_TRUE(std::equal(runs[0].begin(), runs[0].end(), runs[1].begin()));
}

}  // namespace
