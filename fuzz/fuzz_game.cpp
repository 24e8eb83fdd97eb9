// SPDX-License-Identifier: MIT
// A whole headless game driven by fuzzed input: any pointer position, any buttons and keys, at any
// times. The rules' invariants are checked after every frame; the run must end cleanly with code 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/hra.hpp"
#include "game_input.hpp"
#include "input/mys.hpp"
#include "invariant_observer.hpp"
#include "lists/seznam.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"

namespace {

// Enough for a game to lose all its lives or fill every list, few enough for many runs a second.
constexpr std::uint32_t MaxFrames = 1500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::GameInput input = fuzz::DecodeGameInput({data, size});

    // The game state is one per process; the machine around it is set up afresh for every run,
    // as main does for a headless game.
    platform::ResetGraph();
    platform::ResetCrt();
    platform::ResetQuit();
    platform::ResetMouseDriver();
    platform::SetConsoleSink([](std::string_view) {});
    platform::HeadlessHost host(input.Events, false);
    platform::SetHost(&host);
    platform::SetMachineAdapter(input.Adapter);
    platform::SetFixedSeed(input.Seed);
    platform::SetFrameLimit(MaxFrames);
    input::StartMysModule();
    objects::StartBodModule();

    fuzz::InvariantObserver observer(MaxFrames);
    int code = -1;
    try {
        game::Game().Run(&observer);
    } catch (const platform::ProgramExit& exit) {
        code = exit.Code;
    }
    input::RemoveHandler();
    host.Close();
    platform::SetHost(nullptr);

    if (code != 0) fuzz::Broken("the run ended with code " + std::to_string(code), observer.Frames());
    if (!observer.Reported()) fuzz::Broken("the report was never drawn", observer.Frames());
    if (lists::Uzel::LiveCount != 0)
        fuzz::Broken(std::to_string(lists::Uzel::LiveCount) + " list nodes outlived the game", observer.Frames());
    return 0;
}
