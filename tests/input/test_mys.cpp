// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "input/mys.hpp"
#include "platform/mouse_driver.hpp"

namespace {

// Checks the mouse module both as plain value conversions and as a receiver of driver events. The
// number formatting and the button tests are fed fixed values, while the handler is exercised
// through a simulated driver whose reports end up in four global words. The button tests read one
// of those words, so the test that sets it directly puts it back to 0, and the handler test starts
// the module before it looks for zeros.
TEST(Mys, IntToBinKeepsSevenOrEightDigits) {
    const struct {
        std::uint16_t n;
        const char* bits;
    } cases[] = {
        {0, "0000000"}, {1, "0000001"}, {5, "0000101"}, {127, "1111111"},
        {128, "10000000"}, {255, "11111111"}, {256, "00000000"}, {260, "00000100"}, {65535, "11111111"},
    };
    // From 128 on there are eight digits, taken from the low byte: 260 is 256 + 4 and gives
    // 00000100.
    for (const auto& c : cases) EXPECT_EQ(input::IntToBin(c.n), c.bits) << c.n;
}

TEST(Mys, ButtonsAreBitsZeroAndOneOnly) {
    const struct {
        std::uint16_t buttons;
        bool left, right;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true},
                 {4, false, false}, {7, true, true}, {257, true, false}, {65534, false, true}};
    // Higher bits must not leak in: 257 still has bit 0 set, 65534 lacks just that bit.
    for (const auto& c : cases) {
        input::MouseButtons = c.buttons;
        EXPECT_EQ(input::LeftButton(), c.left) << c.buttons;
        EXPECT_EQ(input::RightButton(), c.right) << c.buttons;
    }
    input::MouseButtons = 0;
}

TEST(Mys, HandlerCopiesEveryEventIntoTheFourWords) {
    platform::ResetMouseDriver();
    input::StartMysModule();
    EXPECT_EQ(input::MouseX + input::MouseY + input::MouseButtons + input::MouseEvent, 0);
    input::InstallHandler();
    EXPECT_EQ(platform::DriverEventMask(), 0x7F);
    platform::DriverMove(40000, 7);
    platform::DriverButton(platform::MouseButton::Right, true);
    EXPECT_EQ(input::MouseX, 40000);
    EXPECT_EQ(input::MouseY, 7);
    EXPECT_EQ(input::MouseButtons, 2);
    EXPECT_EQ(input::MouseEvent, 8);
    // The game clearing its copy leaves the driver's state: the next move reports the button held.
    input::MouseButtons = 0;
    platform::DriverMove(1, 2);
    EXPECT_EQ(input::MouseButtons, 2);
    EXPECT_EQ(input::MouseEvent, 1);
    input::RemoveHandler();
    platform::DriverMove(9, 9);
    EXPECT_EQ(input::MouseX, 1) << "no calls after RemoveHandler";
    platform::ResetMouseDriver();
}

}  // namespace
