// SPDX-License-Identifier: MIT
#include "system/clock.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Checks the time of day by bracketing it between two readings of the system clock, and the local
// time by breaking down a fixed instant in a time zone set for the test and put back afterwards.
std::uint64_t SystemClockMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

TEST(SystemClock, TheTimeOfDayIsTheSystemClocksInMilliseconds) {
    const std::uint64_t before = SystemClockMs();
    const std::uint64_t now = sys::TimeOfDayMs();
    const std::uint64_t after = SystemClockMs();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(SystemClock, TheLocalTimeIsThePlayersTimeZones) {
    const char* saved = std::getenv("TZ");
    // The text is copied, as the setenv below may make getenv's pointer stale.
    const std::string before = saved != nullptr ? saved : "";
    // Central European Time, an hour ahead of UTC in winter.
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    std::tm local{};
    // This instant is 22:13:20 UTC on 14 November 2023, so an hour ahead it is 23:13:20.
    ASSERT_TRUE(sys::LocalTime(1700000000, local));
    // tm_year counts from 1900 and tm_mon from 0.
    EXPECT_EQ(local.tm_year + 1900, 2023);
    EXPECT_EQ(local.tm_mon + 1, 11);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 23);
    EXPECT_EQ(local.tm_min, 13);
    EXPECT_EQ(local.tm_sec, 20);
    if (saved != nullptr)
        ::setenv("TZ", before.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
