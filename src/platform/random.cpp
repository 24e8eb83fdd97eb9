// SPDX-License-Identifier: MIT
#include "platform/random.hpp"

#include "platform/host.hpp"

namespace platform {

namespace {
std::uint64_t state = 0;
std::uint64_t seedInUse = 0;
std::optional<std::uint64_t> fixedSeed;

std::uint64_t NextDraw() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
}  // namespace

void Randomize() {
    seedInUse = fixedSeed ? *fixedSeed : (HasHost() ? CurrentHost().TimeOfDayMs() : 0);
    state = seedInUse;
}

std::uint16_t Random(std::uint16_t n) {
    // The high 32 bits scaled by n: uniform enough for n < 65536 and free of a division.
    const std::uint64_t z = NextDraw();
    return static_cast<std::uint16_t>(((z >> 32) * n) >> 32);
}

void SetFixedSeed(std::optional<std::uint64_t> seed) {
    fixedSeed = seed;
}

std::uint64_t SeedInUse() {
    return seedInUse;
}

void SetRandomState(std::uint64_t newState) {
    state = newState;
}

std::uint64_t RandomState() {
    return state;
}

}  // namespace platform
