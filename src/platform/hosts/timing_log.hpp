// SPDX-License-Identifier: MIT
#pragma once
// A probe of the real-time machine for the benchmarks: when VRTULNIK_TIMING names a file, the window
// host notes how long every pause really took, how long every present took and when the first one
// returned, and the file gets one line per note when the program ends. Without the variable every
// note is one test of a flag that is false.

#include <chrono>
#include <cstdint>

namespace platform {

// True when the environment asked for the timing log; read once, at start-up.
bool TimingOn();

// The clock every note is taken on: steady, and on Linux the same as CLOCK_MONOTONIC.
using TimingClock = std::chrono::steady_clock;

// A pause asked for ms milliseconds that ran from begin to end.
void NotePause(std::uint16_t ms, TimingClock::time_point begin, TimingClock::time_point end);

// A present that began at begin and returned at end, for a changed area of the given pixels.
void NotePresent(TimingClock::time_point begin, TimingClock::time_point end, std::int64_t changedPixels);

// Writes the notes taken so far to the file and forgets them; also done at the program's end.
void FlushTimingLog();

}  // namespace platform
