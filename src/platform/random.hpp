// SPDX-License-Identifier: MIT
#pragma once
// Random and Randomize: one portable generator (SplitMix64), the same sequence on every build.

#include <cstdint>
#include <optional>

namespace platform {

// Seeds the generator from the fixed seed if one is set, else from the host's time of day.
void Randomize();
// Uniform 0..n-1; 0 when n is 0.
std::uint16_t Random(std::uint16_t n);

// Machine side: a seed given on the command line or in a script replaces the clock.
void SetFixedSeed(std::optional<std::uint64_t> seed);
// The seed Randomize used last.
std::uint64_t SeedInUse();
// Sets the generator's state directly.
void SetRandomState(std::uint64_t state);
// The generator's state now, for a machine snapshot: SetRandomState with it draws the same numbers again.
std::uint64_t RandomState();

}  // namespace platform
