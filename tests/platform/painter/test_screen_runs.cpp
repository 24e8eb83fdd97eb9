// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/painter/screen_runs.hpp"

namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels Screen(std::size_t size, std::uint8_t colour) {
    return Pixels(size, colour);
}

// Each screen goes through PackRuns and back, and the result must match byte for byte. An empty
// screen and one of a single pixel are in the list as well.
TEST(ScreenRuns, EveryScreenUnpacksIntoItsOwnPixels) {
    // Runs of every length about the short runs' end and the long runs' 7-bit groups, every colour, runs
    // longer than a screen row, and a screen that is no palette indices.
    std::vector<Pixels> screens = {Pixels{}, Pixels{7}, Screen(640 * 480, 0)};
    // Less 16, the lengths 143, 144 and 16400 are 127, 128 and 16384, the places where a count in
    // 7-bit groups comes to need another group.
    for (const std::size_t length : {1u, 14u, 15u, 16u, 17u, 143u, 144u, 145u, 16400u, 16401u}) {
        Pixels p = Screen(length, 3);
        // The lone 9 parts two runs of 3, so unpacking has to carry on correctly after the long
        // run as well as end with one.
        p.push_back(9);
        p.insert(p.end(), length, 3);
        screens.push_back(p);
    }
    Pixels mixed;
    // The value rises by 2 or 3 each step (0, 2, 4, 7, 9, ...), so no two neighbours are equal and
    // no run is longer than one pixel.
    for (int i = 0; i < 5000; ++i) mixed.push_back(static_cast<std::uint8_t>((i * 7 / 3) % 16));
    screens.push_back(mixed);
    Pixels foreign = Screen(100, 2);
    foreign[50] = 200;
    screens.push_back(foreign);
    for (const Pixels& screen : screens) {
        SCOPED_TRACE(screen.size());
        const Pixels packed = platform::PackRuns(screen);
        // The buffer's size tells UnpackRuns how many pixels to expect; the 0xEE filler makes a
        // pixel it failed to write show up in the comparison.
        Pixels back(screen.size(), 0xEE);
        ASSERT_TRUE(platform::UnpackRuns(packed, back));
        EXPECT_EQ(back, screen);
    }
}

TEST(ScreenRuns, ABackgroundScreenWithThinFiguresPacksIntoAFewBytesARun) {
    // The game's screen: black, two lines across, a few outlines.
    Pixels screen = Screen(640 * 480, 0);
    for (int x = 0; x < 640; ++x) screen[static_cast<std::size_t>(50 * 640 + x)] = 15;
    for (int y = 100; y < 110; ++y)
        for (const int x : {200, 210, 400, 401})
            screen[static_cast<std::size_t>(y * 640 + x)] = 14;
    const Pixels packed = platform::PackRuns(screen);
    // Three runs lead up to the first outline pixel, and each of the ten rows adds six: 63 runs in
    // all, so 200 bytes allow about three a run.
    EXPECT_LT(packed.size(), 200u);
}

TEST(ScreenRuns, WhatIsNoPackingOfTheScreenIsRefused) {
    const Pixels screen = Screen(1000, 4);
    const Pixels packed = platform::PackRuns(screen);
    Pixels out(1000);
    const struct {
        const char* what;
        Pixels packed;
        std::size_t size;
    } cases[] = {
        {"nothing", {}, 1000},
        {"an unknown form", {9, 0x40}, 1},
        {"a screen of another size", packed, 999},
        {"a screen of another size", packed, 1001},
        {"a long run cut short", {0, 0x4F, 0x80}, 1000},
        {"raw pixels of another size", {1, 4, 4}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pixels pixels(c.size);
        EXPECT_FALSE(platform::UnpackRuns(c.packed, pixels));
    }
    // The same packing opens at its true size, so the refusals at 999 and 1001 come from the size
    // alone.
    EXPECT_TRUE(platform::UnpackRuns(packed, out));
}

}  // namespace
