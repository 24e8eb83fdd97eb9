// SPDX-License-Identifier: MIT
#pragma once
// The daily game: one seed a day, the same for every player, every build and the page.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace run {

// A day of the calendar (UTC).
struct Day {
    int Year = 1970;
    int Month = 1;  // 1 to 12
    int DayOfMonth = 1;  // 1 to 31
    friend bool operator==(const Day&, const Day&) = default;
};

// The day "YYYY-MM-DD" names (a real date from 1970-01-01 to 9999-12-31), or nothing.
std::optional<Day> ParseDay(std::string_view text);
// The day as "YYYY-MM-DD".
std::string FormatDay(const Day& day);
// The UTC day the wall-clock time falls on.
Day DayOf(std::time_t when);
// Days from 1970-01-01 to day.
std::int64_t DaysSinceEpoch(const Day& day);
// The day's seed: SplitMix64 of the days since 1970-01-01 (z = n + 0x9E3779B97F4A7C15;
// z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9; z = (z ^ z >> 27) * 0x94D049BB133111EB; z ^ z >> 31; all modulo 2^64).
std::uint64_t DailySeed(const Day& day);

}  // namespace run
