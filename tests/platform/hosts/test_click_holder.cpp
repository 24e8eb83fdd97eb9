// SPDX-License-Identifier: MIT
#include "platform/hosts/click_holder.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr ButtonChange Down(std::uint16_t button) { return {button, true}; }
constexpr ButtonChange Up(std::uint16_t button) { return {button, false}; }

// Everything the holder gives out now that framesEnded frames have ended.
std::vector<ButtonChange> Drain(ClickHolder& holder, std::uint64_t framesEnded) {
    std::vector<ButtonChange> out;
    while (const auto change = holder.Next(framesEnded)) out.push_back(*change);
    return out;
}

using Changes = std::vector<ButtonChange>;

TEST(ClickHolder, AReleaseInThePressesFrameWaitsUntilThatFrameHasEnded) {
    ClickHolder holder;
    holder.Arrive(Down(0));
    EXPECT_EQ(Drain(holder, 4), Changes{Down(0)});
    holder.Arrive(Up(0));
    EXPECT_EQ(Drain(holder, 4), Changes{});
    EXPECT_FALSE(holder.Empty());
    // Frame 5 ends: the start of frame 6 has seen the press, so the release goes at the next delivery point.
    EXPECT_EQ(Drain(holder, 5), Changes{Up(0)});
    EXPECT_TRUE(holder.Empty());
}

TEST(ClickHolder, AReleaseInALaterFrameGoesAtOnce) {
    ClickHolder holder;
    holder.Arrive(Down(1));
    EXPECT_EQ(Drain(holder, 0), Changes{Down(1)});
    holder.Arrive(Up(1));
    EXPECT_EQ(Drain(holder, 1), Changes{Up(1)});
}

TEST(ClickHolder, QuickClicksGetAFrameEach) {
    ClickHolder holder;
    for (int i = 0; i < 3; ++i) {
        holder.Arrive(Down(0));
        holder.Arrive(Up(0));
    }
    EXPECT_EQ(Drain(holder, 10), Changes{Down(0)});
    EXPECT_EQ(Drain(holder, 10), Changes{});
    EXPECT_EQ(Drain(holder, 11), (Changes{Up(0), Down(0)}));
    EXPECT_EQ(Drain(holder, 11), Changes{});
    EXPECT_EQ(Drain(holder, 12), (Changes{Up(0), Down(0)}));
    EXPECT_EQ(Drain(holder, 13), Changes{Up(0)});
    EXPECT_TRUE(holder.Empty());
}

TEST(ClickHolder, WhatComesAfterAHeldReleaseKeepsItsPlace) {
    ClickHolder holder;
    holder.Arrive(Down(0));
    holder.Arrive(Up(0));
    holder.Arrive(Down(1));
    // The right press came after the left release: it may not reach the game before it.
    EXPECT_EQ(Drain(holder, 2), Changes{Down(0)});
    holder.Arrive(Up(1));
    EXPECT_EQ(Drain(holder, 3), (Changes{Up(0), Down(1)}));
    EXPECT_EQ(Drain(holder, 4), Changes{Up(1)});
}

TEST(ClickHolder, TwoButtonsHeldTogetherAreReleasedByTheirOwnPresses) {
    ClickHolder holder;
    holder.Arrive(Down(0));
    EXPECT_EQ(Drain(holder, 0), Changes{Down(0)});
    holder.Arrive(Down(2));
    EXPECT_EQ(Drain(holder, 1), Changes{Down(2)});
    // The left button was pressed a frame ago, the middle one in this frame.
    holder.Arrive(Up(0));
    holder.Arrive(Up(2));
    EXPECT_EQ(Drain(holder, 1), Changes{Up(0)});
    EXPECT_EQ(Drain(holder, 2), Changes{Up(2)});
}

TEST(ClickHolder, AWaitWithoutFramesTakesEverything) {
    ClickHolder holder;
    holder.Arrive(Down(0));
    holder.Arrive(Up(0));
    holder.Arrive(Down(0));
    holder.Arrive(Up(0));
    EXPECT_EQ(Drain(holder, 7), Changes{Down(0)});
    std::vector<ButtonChange> out;
    while (const auto change = holder.NextAnyway(7)) out.push_back(*change);
    EXPECT_EQ(out, (Changes{Up(0), Down(0), Up(0)}));
    EXPECT_FALSE(holder.NextAnyway(7));
    EXPECT_FALSE(holder.Next(8));
}

// Quick clicks that all arrive before the first frame has ended: each press the holder keeps goes out in a
// frame of its own, up to ten waiting; a press beyond them is dropped with its release.
TEST(ClickHolder, QuickClicksWaitTheirTurnUpToTenWaiting) {
    const struct {
        int Clicks;
        int Launched;
    } cases[] = {{1, 1}, {8, 8}, {10, 10}, {11, 11}, {15, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Clicks);
        ClickHolder holder;
        int kept = 0;
        for (int i = 0; i < c.Clicks; ++i) {
            // The first press goes out at once; the ten after it wait their turn behind its release.
            EXPECT_EQ(holder.Arrive(Down(0)), i < 11);
            EXPECT_EQ(holder.Arrive(Up(0)), i < 11);
            if (i == 0) {
                EXPECT_EQ(Drain(holder, 0), Changes{Down(0)});
                ++kept;
            }
        }
        // From then on one press and the release before it each frame.
        for (std::uint64_t frame = 1; !holder.Empty(); ++frame) {
            const Changes out = Drain(holder, frame);
            if (holder.Empty()) {
                EXPECT_EQ(out, Changes{Up(0)});
            } else {
                EXPECT_EQ(out, (Changes{Up(0), Down(0)}));
                ++kept;
            }
            ASSERT_LT(frame, 20u);
        }
        EXPECT_EQ(kept, c.Launched);
    }
}

TEST(ClickHolder, APressDroppedTakesItsReleaseAndTheNextClickCountsAgain) {
    ClickHolder holder;
    holder.Arrive(Down(1));
    EXPECT_EQ(Drain(holder, 0), Changes{Down(1)});
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(holder.Arrive(Up(1)));
        EXPECT_TRUE(holder.Arrive(Down(1)));
    }
    EXPECT_TRUE(holder.Arrive(Up(1)));
    // Ten presses wait: the eleventh and its release are dropped, the other button's press is not.
    EXPECT_FALSE(holder.Arrive(Down(1)));
    EXPECT_TRUE(holder.Arrive(Down(0)));
    EXPECT_FALSE(holder.Arrive(Up(1)));
    EXPECT_TRUE(holder.Arrive(Up(0)));
    std::uint64_t frame = 1;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Drain(holder, frame++), (Changes{Up(1), Down(1)}));
    // Behind the last right press, the left click, which waits its turn as everything does.
    EXPECT_EQ(Drain(holder, frame++), (Changes{Up(1), Down(0)}));
    EXPECT_EQ(Drain(holder, frame++), Changes{Up(0)});
    EXPECT_TRUE(holder.Empty());
    // Once the queue has drained, a click is kept again.
    EXPECT_TRUE(holder.Arrive(Down(1)));
    EXPECT_TRUE(holder.Arrive(Up(1)));
    EXPECT_EQ(Drain(holder, frame), Changes{Down(1)});
}

}  // namespace
}  // namespace platform
