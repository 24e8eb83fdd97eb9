// SPDX-License-Identifier: MIT
#include "platform/delivery.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mouse_driver.hpp"

namespace {

// Checks that a pointer move becomes an event only if it changes the driver's position.
// DeliverMove is watched from two sides: the event routine notes its masks here, and the delivery
// observer notes whole events in the fixture. The routine is a plain function without access to
// the fixture, so its list lives outside and must be emptied before each test.
std::vector<std::uint16_t> routineMasks;
void Routine(std::uint16_t mask, std::uint16_t, std::uint16_t, std::uint16_t) {
    routineMasks.push_back(mask);
}

class Delivery : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetMouseDriver();
        routineMasks.clear();
        // 0x7F sets the low seven bits, which include bit 0, the mask a move arrives with.
        platform::SetEventRoutine(0x7F, &Routine);
        platform::SetDeliveryObserver([this](const platform::InputEvent& e) { observed.push_back(e); });
    }
    void TearDown() override {
        // The observer captured the fixture, so it must be removed before the fixture is
        // destroyed.
        platform::SetDeliveryObserver({});
        platform::ResetMouseDriver();
    }
    std::vector<platform::InputEvent> observed;
};

TEST_F(Delivery, MoveIsDeliveredOnlyWhenThePointerIsNotAlreadyThere) {
    const struct {
        const char* Name;
        std::uint16_t X, Y;
        bool Delivered;
    } cases[] = {
        {"same pixel", 100, 50, false},
        {"x differs", 101, 50, true},
        {"y differs", 100, 49, true},
        {"both differ", 0, 0, true},
        {"far corner", 65535, 65535, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::DriverMove(100, 50);
        // Both lists are emptied after the driver is placed, so that only DeliverMove's effects
        // are counted.
        routineMasks.clear();
        observed.clear();
        EXPECT_EQ(platform::DeliverMove(777, c.X, c.Y), c.Delivered);
        // The driver ends at the given position whether or not an event was delivered.
        EXPECT_EQ(platform::DriverX(), c.X);
        EXPECT_EQ(platform::DriverY(), c.Y);
        if (c.Delivered) {
            const platform::InputEvent move{777, platform::EventKind::Move, c.X, c.Y};
            EXPECT_EQ(observed, std::vector<platform::InputEvent>{move});
            EXPECT_EQ(routineMasks, std::vector<std::uint16_t>{1});
        } else {
            EXPECT_TRUE(observed.empty());
            EXPECT_TRUE(routineMasks.empty());
        }
    }
}

TEST_F(Delivery, PositionSetBySetPointerPositionCountsAsWhereThePointerStands) {
    // SetMousePos moves the driver without an event; a host's motion to that same pixel is no event either.
    platform::SetPointerPosition(320, 240);
    EXPECT_FALSE(platform::DeliverMove(5, 320, 240));
    EXPECT_TRUE(observed.empty());
    EXPECT_TRUE(platform::DeliverMove(6, 321, 240));
    // Must stop the test on failure, as the next line reads the first element.
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].Time, 6u);
}

}  // namespace
