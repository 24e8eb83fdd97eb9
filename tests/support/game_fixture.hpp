// SPDX-License-Identifier: MIT
#pragma once
// A started game on the fake host: graphics on, StartUp and SetUpGame done, console captured.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "platform/crt.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "support/fake_host.hpp"

namespace testsupport {

// Runs the real game against the fake host, with a fixed seed so that runs repeat. A test calls
// StartGame itself, since nothing starts on its own; TearDown then ends the game and takes the
// fixture's host and console sink out of the platform.
class GameTest : public ::testing::Test {
protected:
    void StartGame(platform::Adapter adapter = platform::Adapter::Vga, std::uint64_t seed = 1) {
        platform::ResetGraph();
        platform::ResetCrt();
        platform::ResetQuit();
        platform::ResetMouseDriver();
        platform::SetHost(&host);
        platform::SetMachineAdapter(adapter);
        platform::SetFixedSeed(seed);
        platform::Randomize();
        platform::SetConsoleSink([this](std::string_view s) { console.emplace_back(s); });
        input::StartMysModule();
        hra().DriverImage = platform::EgaVgaDriverImage();
        hra().StartUp();
        hra().SetUpGame();
        started = true;
    }
    void TearDown() override {
        // A test that never got through StartGame has no finished set-up to undo.
        if (started) hra().TearDownGame();
        // The sink captures this fixture and the host is its member, so both must be unhooked
        // before it is destroyed.
        platform::SetConsoleSink({});
        platform::SetFixedSeed(std::nullopt);
        platform::SetHost(nullptr);
    }
    static game::Hra& hra() { return game::Game(); }

    FakeHost host;
    std::vector<std::string> console;
    bool started = false;
};

}  // namespace testsupport
