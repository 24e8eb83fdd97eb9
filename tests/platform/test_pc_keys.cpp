// SPDX-License-Identifier: MIT
#include "platform/pc_keys.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

// Checks ControllerCode against a table: each result must be the scan code plus 128 cut to eight
// bits, so 72 gives 200, while 255 makes 383 and leaves 383 - 256 = 127.
TEST(PcKeys, ControllerCodeAddsOneHundredTwentyEightAndWrapsAtEightBits) {
    const struct {
        int Scan;
        int Code;
    } cases[] = {
        {72, 200}, {80, 208}, {77, 205}, {75, 203}, {59, 187},
        {0, 128},  {127, 255},
        // The sum wraps: 155 comes out as Esc's 27, and 128 as 0.
        {128, 0},  {155, 27},  {255, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("scan code " + std::to_string(c.Scan));
        EXPECT_EQ(platform::pc::ControllerCode(static_cast<std::uint8_t>(c.Scan)), c.Code);
    }
}

}  // namespace
