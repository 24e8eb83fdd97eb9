// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/random.hpp"

namespace {

// SplitMix64 from state 0 gives e220a8397b1dcdaf, 6e789e6aa1b965f4, 06c45d188009454f, ...
// Random(100) keeps the high 32 bits scaled: 0xe220a839 * 100 >> 32 = 88, and so on.
TEST(Random, FirstDrawsForSeedZero) {
    platform::SetFixedSeed(0);
    platform::Randomize();
    EXPECT_EQ(platform::SeedInUse(), 0u);
    EXPECT_EQ(platform::Random(100), 88);
    EXPECT_EQ(platform::Random(100), 43);
    EXPECT_EQ(platform::Random(100), 2);
    // The fixed seed is shared by the whole process, so each test that sets one takes it back.
    platform::SetFixedSeed(std::nullopt);
}

TEST(Random, SameSeedSameSequenceAndBounds) {
    for (const std::uint16_t n : std::initializer_list<std::uint16_t>{1, 2, 7, 100, 294, 65535}) {
        SCOPED_TRACE(n);
        platform::SetFixedSeed(12345);
        platform::Randomize();
        std::vector<std::uint16_t> first;
        for (int i = 0; i < 200; ++i) first.push_back(platform::Random(n));
        // Randomize with a fixed seed goes back to the start of the sequence, so the second 200
        // draws must repeat the first 200.
        platform::Randomize();
        for (int i = 0; i < 200; ++i) {
            const std::uint16_t v = platform::Random(n);
            EXPECT_EQ(v, first[static_cast<std::size_t>(i)]);
            EXPECT_LT(v, n);
        }
    }
    platform::SetFixedSeed(std::nullopt);
}

TEST(Random, ZeroAndOneGiveZero) {
    // Sets the state directly, so no fixed seed has to be taken back. For n = 1 the scaled product
    // shifts down to 0 whatever is drawn; for n = 0 no result could be below n, and 0 is the
    // agreed answer.
    platform::SetRandomState(99);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(platform::Random(0), 0);
        EXPECT_EQ(platform::Random(1), 0);
    }
}

}  // namespace
