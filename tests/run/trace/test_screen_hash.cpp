// SPDX-License-Identifier: MIT
#include "run/trace/screen_hash.hpp"

#include <gtest/gtest.h>

namespace run {
namespace {

using namespace platform;

TEST(ScreenHash, HexIsSixteenLowercaseDigitsWithLeadingZeros) {
    EXPECT_EQ(HashHex(0), "0000000000000000");
    // The value fills one digit, and the other fifteen have to be written as zeros so that hashes
    // keep one width in a trace.
    EXPECT_EQ(HashHex(0xa), "000000000000000a");
    EXPECT_EQ(HashHex(0x0123456789abcdefull), "0123456789abcdef");
    EXPECT_EQ(HashHex(0xfedcba9876543210ull), "fedcba9876543210");
    EXPECT_EQ(HashHex(0xffffffffffffffffull), "ffffffffffffffff");
}

TEST(ScreenHash, IsXxh3OfThePixelBytes) {
    // XXH3-64 of no bytes, as the algorithm's reference publishes it.
    Framebuffer none;
    // An empty framebuffer gives the hash of no input at all, so neither width nor height is mixed
    // in.
    EXPECT_EQ(HashHex(ScreenHash(none)), "2d06800538d394c2");
}

TEST(ScreenHash, EveryPixelCounts) {
    Framebuffer screen;
    screen.Resize(640, 480);
    // The baseline for the comparisons below: each changes one thing and expects another hash,
    // except the dirty area, which must change nothing.
    const std::uint64_t blank = ScreenHash(screen);
    Framebuffer same;
    same.Resize(640, 480);
    same.Dirty.Clear();
    EXPECT_EQ(ScreenHash(same), blank) << "the dirty area must not count";

    // The corners and a middle pixel would expose a hash that skips the start, the end or the
    // edges of the buffer.
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}}) {
        Framebuffer changed = screen;
        changed.Set(x, y, 1);
        EXPECT_NE(ScreenHash(changed), blank) << x << "," << y;
    }
    // Same bytes in another place are another screen.
    Framebuffer a = screen, b = screen;
    a.Set(0, 0, 15);
    b.Set(1, 0, 15);
    EXPECT_NE(ScreenHash(a), ScreenHash(b));

    Framebuffer ega;
    // Equally blank but with fewer rows, so it is the number of bytes that tells the two apart.
    ega.Resize(640, 350);
    EXPECT_NE(ScreenHash(ega), blank);
}

}  // namespace
}  // namespace run
