// SPDX-License-Identifier: MIT
#include "run/outputs/clip_progress.hpp"

#include <gtest/gtest.h>

namespace run {
namespace {

TEST(ClipProgress, TheLineSaysTheShareOfAPlaybackOrTheGameTimeSoFarAndTheSize) {
    const struct {
        ClipStanding Standing;
        const char* Expected;
    } cases[] = {
        {{0, 0, 0}, "a.gif: 0:00 of game, 0.0 MiB"},
        {{83'456, 0, 12'900'000}, "a.gif: 1:23 of game, 12.3 MiB"},
        {{3'723'000, 0, 1024 * 1024}, "a.gif: 1:02:03 of game, 1.0 MiB"},
        {{50'000, 200'000, 5 * 1024 * 1024 / 10}, "a.gif: 25 % of 3:20 of game, 0.5 MiB"},
        {{199'999, 200'000, 0}, "a.gif: 99 % of 3:20 of game, 0.0 MiB"},
        // The report and a seek's last frames may run on past the recording's last event.
        {{250'000, 200'000, 0}, "a.gif: 100 % of 3:20 of game, 0.0 MiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipProgressLine("a.gif", c.Standing), c.Expected);
}

}  // namespace
}  // namespace run
