// SPDX-License-Identifier: MIT
#pragma once
// The byte form of a fuzzed game: the machine it runs on and the timed input it receives.
// Every byte string decodes to some game, so the fuzzer never wastes a run on a rejected input.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/adapter.hpp"
#include "platform/input_event.hpp"

namespace fuzz {

// A game as the fuzzer drives it: the adapter, the seed and the events, times never decreasing.
struct GameInput {
    platform::Adapter Adapter = platform::Adapter::Vga;
    std::uint32_t Seed = 0;
    std::vector<platform::InputEvent> Events;
};

// Reads the layout below; a cut-off last event is dropped, never an error.
//   byte 0        bit 0 set: EGA, else VGA
//   bytes 1..4    the seed, little-endian (missing bytes count as 0)
//   then events   one operation byte, an optional time step, the kind's payload:
//     op & 7      0 move, 1 down, 2 up, 3 key, 4 extended key, 5 quit, 6 and 7 move as well
//     op >> 3     the time step from the previous event: 0..30 steps of 11 ms, or 31: a varint of ms follows
//     move        x, y: two little-endian 16-bit words, any value
//     down, up    one byte: the button is its value mod 3 (0 left, 1 right, 2 middle)
//     key         one byte: the character (0 drops the event, as 0 would start an extended key)
//     extended    one byte: the scan code
GameInput DecodeGameInput(std::span<const std::uint8_t> data);

// The bytes DecodeGameInput turns back into input (used to seed the corpus from scripts).
std::vector<std::uint8_t> EncodeGameInput(const GameInput& input);

}  // namespace fuzz
