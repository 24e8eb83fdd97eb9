// SPDX-License-Identifier: MIT
#include "run/files/plain_text.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace run {
namespace {

TEST(PlainText, ParseDecimalTakesPlainDigitsUpToTheLimit) {
    constexpr std::uint64_t Max64 = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string_view Text;
        std::uint64_t Max;
        DecimalStatus Status;
        std::uint64_t Value;
    };
    const Case cases[] = {
        {"0", 0, DecimalStatus::Ok, 0},
        {"1", 0, DecimalStatus::TooLarge, 0},
        {"255", 255, DecimalStatus::Ok, 255},
        {"256", 255, DecimalStatus::TooLarge, 0},
        {"000000000000000000000000255", 255, DecimalStatus::Ok, 255},
        {"18446744073709551615", Max64, DecimalStatus::Ok, Max64},
        {"18446744073709551616", Max64, DecimalStatus::TooLarge, 0},
        {"99999999999999999999999999999", Max64, DecimalStatus::TooLarge, 0},
        {"99999999999999999999999999999x", Max64, DecimalStatus::NotANumber, 0},
        {"", Max64, DecimalStatus::NotANumber, 0},
        {"+1", Max64, DecimalStatus::NotANumber, 0},
        {"-1", Max64, DecimalStatus::NotANumber, 0},
        {" 1", Max64, DecimalStatus::NotANumber, 0},
        {"1 ", Max64, DecimalStatus::NotANumber, 0},
        {"0x1f", Max64, DecimalStatus::NotANumber, 0},
        {"1e3", Max64, DecimalStatus::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        std::uint64_t value = 12345;
        EXPECT_EQ(ParseDecimal(c.Text, c.Max, value), c.Status);
        EXPECT_EQ(value, c.Status == DecimalStatus::Ok ? c.Value : 12345u) << "a failed parse leaves value alone";
    }
}

TEST(PlainText, PrintableEscapesEveryByteOutsidePrintableAsciiAndCutsLongText) {
    struct Case {
        std::string Text;
        std::size_t Limit;
        std::string Shown;
    };
    const Case cases[] = {
        {"game.txt", ValueLimit, "game.txt"},
        {"", ValueLimit, ""},
        {" ~", ValueLimit, " ~"},
        {"a\nb\r\x1b[2J\x7f", ValueLimit, "a\\x0ab\\x0d\\x1b[2J\\x7f"},
        {std::string("n\0l", 3), ValueLimit, "n\\x00l"},
        {"p\xc5\x99\xc3\xad\xff\x80", ValueLimit, "p\\xc5\\x99\\xc3\\xad\\xff\\x80"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef..."},
        {"abcdefg", 0, "..."},
        // The limit counts what is shown, and an escape is never split.
        {"ab\n", 6, "ab\\x0a"},
        {"abc\n", 6, "abc..."},
        {"\n\n\n", 8, "\\x0a\\x0a..."},
        {std::string(100, 'y'), ValueLimit, std::string(48, 'y') + "..."},
        {std::string(50'000'000, '\n'), PathLimit, [] {
             std::string s;
             for (int i = 0; i < 64; ++i) s += "\\x0a";
             return s + "...";
         }()},
        {"x", std::string_view::npos, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 20));
        EXPECT_EQ(Printable(c.Text, c.Limit), c.Shown);
    }
    EXPECT_EQ(Quoted(std::string(100, 'y')), "'" + std::string(48, 'y') + "...'");
    EXPECT_EQ(Quoted("a'\tb"), "'a'\\x09b'");
    EXPECT_EQ(Quoted(""), "''");
}

}  // namespace
}  // namespace run
