// SPDX-License-Identifier: MIT
#pragma once
// A recording played back on the play engine by the real game, on a clock that stands until the engine
// waits, with the program's own loop around the game (a seek back runs it again from its start, or goes on
// from a kept frame end): the window's playback without a window, exact to the millisecond.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/hra.hpp"
#include "game/observer.hpp"
#include "game/rules_snapshot.hpp"
#include "input/mys.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/hosts/play_engine.hpp"
#include "platform/machine_snapshot.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "platform/restart.hpp"

namespace testsupport {

// Real time on the playback's clock, from its start; nanoseconds as the engine's clock counts.
constexpr std::uint64_t PlaybackMs = 1'000'000;

// The clock and hooks of a playback: real time passes only when the engine waits, and the viewer's doings
// are scripted at moments of that clock. A playback that has played everything ends the loops' waits.
class PlaybackClock : public platform::PlayHooks {
public:
    std::uint64_t now = 0;
    std::deque<std::pair<std::uint64_t, std::function<void()>>> script;
    platform::PlayEngine* engine = nullptr;
    // Told when a seek lands.
    std::function<void()> onLanded;

    // Does what at ms of real time from the start.
    void At(std::uint64_t ms, std::function<void()> what) { script.emplace_back(ms * PlaybackMs, std::move(what)); }

    std::uint64_t Now() override { return now; }
    bool WaitUntil(std::uint64_t deadline) override {
        const std::uint64_t until = std::max(now + 1, deadline);
        if (!script.empty() && script.front().first <= until) {
            now = std::max(now, script.front().first);
            Pump();
            return false;
        }
        now = until;
        return false;
    }
    void Pump() override {
        while (!script.empty() && script.front().first <= now) {
            auto what = std::move(script.front().second);
            script.pop_front();
            what();
        }
    }
    bool Quitting() override { return engine != nullptr && engine->PlaybackEnded(); }
    bool Closed() override { return false; }
    void Landed() override {
        if (onLanded) onLanded();
    }
};

// The game's side of the engine: what the window host hands it, nothing presented.
class PlaybackHost : public platform::Host {
public:
    explicit PlaybackHost(platform::PlayEngine& engine) : engine_(engine) {}
    bool Open(platform::Adapter) override { return true; }
    void Close() override {}
    void Present(const platform::Framebuffer&, const platform::ScreenChange&) override {}
    void Pause(std::uint64_t start, std::uint16_t ms) override { engine_.Pause(start, ms); }
    std::uint64_t WaitForInput(std::uint64_t now) override { return engine_.WaitForInput(now); }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t now) override { return engine_.QuitRequested(now); }
    void FrameEnded(std::uint64_t frame) override { engine_.FrameEnded(frame); }

private:
    platform::PlayEngine& engine_;
};

// How the program's loop went on after each seek that ran the game again.
struct ProgramRestarts {
    int FromStart = 0;
    int FromSnapshot = 0;
};

// The program's start-up and loop on host: the game runs, a seek back runs it again from its start or puts
// the machine back to a kept frame end and goes on from there, as main does; the machine is left clean.
inline ProgramRestarts RunProgram(platform::Host& host, platform::Adapter adapter, std::optional<std::uint64_t> seed,
                                  game::Observer* observer) {
    platform::ResetGraph();
    platform::ResetCrt();
    platform::ResetQuit();
    platform::ResetMouseDriver();
    platform::SetHost(&host);
    platform::SetConsoleSink([](std::string_view) {});
    platform::SetMachineAdapter(adapter);
    platform::SetFixedSeed(seed);
    platform::SetRulesKeeper(game::RulesOfTheRun());
    platform::AllowRestart(true);
    input::StartMysModule();
    objects::StartBodModule();
    ProgramRestarts restarts;
    std::optional<std::uint64_t> goOnFrom;
    for (bool again = true; again;) {
        again = false;
        try {
            if (goOnFrom)
                game::Game().RunFrom(observer, *goOnFrom);
            else
                game::Game().Run(observer);
        } catch (const platform::ProgramExit&) {
        } catch (const platform::RestartRequest& restart) {
            goOnFrom.reset();
            if (restart.From) {
                platform::RestoreMachine(*restart.From);
                goOnFrom = restart.From->Frame;
                ++restarts.FromSnapshot;
            } else {
                platform::ResetMachineForRestart();
                input::StartMysModule();
                objects::StartBodModule();
                ++restarts.FromStart;
            }
            again = true;
        }
    }
    input::RemoveHandler();
    platform::SetRulesKeeper({});
    platform::SetConsoleSink({});
    platform::SetFixedSeed(std::nullopt);
    platform::SetHost(nullptr);
    platform::ResetQuit();
    return restarts;
}

}  // namespace testsupport
