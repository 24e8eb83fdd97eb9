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

}  // namespace
}  // namespace platform
