// SPDX-License-Identifier: MIT
#include "run/trace/screen_hash_avx2.hpp"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <vector>

namespace run {
namespace {

TEST(ScreenHashAvx2, GivesTheLibrarysHashForEveryLengthClass) {
    if (!HasScreenHashAvx2()) GTEST_SKIP() << "no AVX2 on this build or processor";
    // XXH3 takes a different path for up to 16, 128 and 240 bytes, then stripes, blocks and a tail.
    std::vector<std::uint8_t> bytes(640 * 480);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    for (const std::size_t size : {0u, 1u, 3u, 16u, 17u, 128u, 129u, 240u, 241u, 1024u, 1025u, 65536u + 63u,
                                   640u * 350u, 640u * 480u}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(ScreenHashAvx2(bytes.data(), size), XXH3_64bits(bytes.data(), size));
    }
}

}  // namespace
}  // namespace run
