// SPDX-License-Identifier: MIT
#include "run/scores/daily.hpp"


namespace run {

namespace {

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, as it indexes the table unchecked; ParseDay tests it before calling.
int DaysInMonth(int year, int month) {
    constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : Lengths[month - 1];
}

// Digits only, exactly count of them.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    // The caller makes sure that at + count lies within text; ParseDay does so by its length test.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<Day> ParseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    if (!year || !month || !day || *year < 1970 || *month < 1 || *month > 12) return std::nullopt;
    if (*day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
    return Day{*year, *month, *day};
}

// By arithmetic, not the C library's formatting, which the page would download for this one line.
std::string FormatDay(const Day& day) {
    // put fills a field from its last digit leftwards, so leading zeros come by themselves: month
    // 3 writes '3' at index 6 and '0' at index 5.
    std::string text = "0000-00-00";
    const auto put = [&text](std::size_t end, int value, std::size_t digits) {
        for (std::size_t i = 0; i < digits; ++i, value /= 10) text[end - i] = static_cast<char>('0' + value % 10);
    };
    put(3, day.Year, 4);
    put(6, day.Month, 2);
    put(9, day.DayOfMonth, 2);
    return text;
}

// The civil calendar from a day count (Howard Hinnant's days_from_civil, reversed): no time zone, no library
// clock, so that it gives the same day on every system.
Day DayOf(std::time_t when) {
    std::int64_t z = static_cast<std::int64_t>(when) / 86400;
    // Division rounds towards zero, so a time before 1970 needs a step down: -1 second gives 0,
    // then -1, which is 1969-12-31.
    if (static_cast<std::int64_t>(when) % 86400 < 0) --z;
    // Days are now counted from 0000-03-01. With years that begin in March the leap day comes last
    // and shifts no other month; mp is 0 for March and 11 for February.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return Day{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// The inverse of DayOf, with the same March years. 1970-01-01 gives y 1969, era 4, yoe 369, mp 10,
// doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t DaysSinceEpoch(const Day& day) {
    const std::int64_t y = day.Year - (day.Month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = day.Month > 2 ? day.Month - 3 : day.Month + 9;
    const std::int64_t doy = (153 * mp + 2) / 5 + day.DayOfMonth - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Unsigned arithmetic gives the wrap modulo 2^64. Judge compares this seed with the one in a kept
// daily game, so changing a constant would make earlier daily games fail.
std::uint64_t DailySeed(const Day& day) {
    std::uint64_t z = static_cast<std::uint64_t>(DaysSinceEpoch(day)) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace run
