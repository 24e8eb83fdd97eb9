// SPDX-License-Identifier: MIT
#include "platform/machine_snapshot.hpp"

#include <utility>

#include "platform/quit.hpp"
#include "platform/random.hpp"

namespace platform {

namespace {
RulesKeeper rulesKeeper;
}  // namespace

void SetRulesKeeper(RulesKeeper keeper) {
    rulesKeeper = std::move(keeper);
}

bool CanKeepMachine() {
    // Both halves are needed: a copy that could not be put back would leave the rules out of step
    // with the services.
    return rulesKeeper.Keep && rulesKeeper.Restore;
}

std::size_t MachineSnapshot::Bytes() const {
    // Capacity rather than size, since that is what the vectors hold allocated; the rules add
    // their own count.
    return sizeof(MachineSnapshot) + Graph.Pixels.capacity() + Crt.Keys.capacity() * sizeof(std::uint16_t) +
           (Rules ? Rules->Bytes() : 0);
}

MachineSnapshot KeepMachine(std::uint64_t frame) {
    MachineSnapshot kept;
    kept.Frame = frame;
    kept.Time = GameTime();
    kept.Graph = KeepGraph();
    // Asks for spare capacity to be given up, as it would be held, and counted by Bytes, while the
    // snapshot lives.
    kept.Graph.Pixels.shrink_to_fit();
    kept.Crt = KeepCrt();
    kept.Random = RandomState();
    kept.Mouse = KeepMouseDriver();
    if (rulesKeeper.Keep) kept.Rules = rulesKeeper.Keep();
    return kept;
}

void RestoreMachine(const MachineSnapshot& kept) {
    RestoreGraph(kept.Graph);
    RestoreCrt(kept.Crt);
    SetRandomState(kept.Random);
    RestoreMouseDriver(kept.Mouse);
    RestoreFramesRun(kept.Frame);
    if (kept.Rules && rulesKeeper.Restore) rulesKeeper.Restore(*kept.Rules);
}

}  // namespace platform
