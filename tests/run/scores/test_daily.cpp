// SPDX-License-Identifier: MIT
#include "run/scores/daily.hpp"

#include <gtest/gtest.h>

namespace {

// Tests for calendar days as text, as a count of days since 1970-01-01 and as a time, and for the
// seed derived from a day.
TEST(Daily, DaysAndDatesAgreeBothWays) {
    struct Case {
        const char* text;
        std::int64_t days;
    } cases[] = {{"1970-01-01", 0}, {"1970-03-01", 59}, {"2000-02-29", 11016}, {"2026-12-31", 20818},
                 {"2100-03-01", 47541}, {"9999-12-31", 2932896}};
    for (const Case& c : cases) {
        const auto day = run::ParseDay(c.text);
        ASSERT_TRUE(day) << c.text;
        EXPECT_EQ(run::DaysSinceEpoch(*day), c.days) << c.text;
        EXPECT_EQ(run::FormatDay(*day), c.text);
        // Takes the last second of the day: for day 59 that is 59 * 86400 + 86399 = 5183999, which
        // must still be 1970-03-01, whatever the local time zone.
        EXPECT_EQ(run::DayOf(static_cast<std::time_t>(c.days * 86400 + 86399)), *day) << c.text;
    }
}

TEST(Daily, OnlyRealDatesAreDays) {
    // 2100 is no leap year, and days before 1970 are refused although they are real.
    for (const char* text : {"2026-02-29", "2100-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "1969-12-31",
                             "2026-1-01", "2026/01/01", "20260101", "2026-01-01 ", "+026-01-01", ""})
        EXPECT_FALSE(run::ParseDay(text)) << text;
    EXPECT_TRUE(run::ParseDay("2024-02-29"));
}

TEST(Daily, TheSeedIsSplitMixOfTheDayNumber) {
    // SplitMix64's first outputs from the states 0 and 1 (the published reference values).
    EXPECT_EQ(run::DailySeed({1970, 1, 1}), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(run::DailySeed({1970, 1, 2}), 0x910A2DEC89025CC1ULL);
    EXPECT_NE(run::DailySeed({2026, 12, 31}), run::DailySeed({2027, 1, 1}));
}

}  // namespace
