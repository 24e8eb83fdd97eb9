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
        // Compared only where Status is Ok, so the 0 in the failing rows is never read.
        std::uint64_t Value;
    };
    // 18446744073709551615 is the largest 64-bit value and passes; one more must give TooLarge
    // instead of wrapping round to 0. Leading zeros do not count towards the size, so a long text
    // can still give 255. The row of nines that ends in x shows that a bad character outranks an
    // overflow before it: TooLarge may be reported only once the rest of the text is known to be
    // digits.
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
        // No row parses to 12345, so a failed parse that wrote anything, even 0, would be seen.
        std::uint64_t value = 12345;
        EXPECT_EQ(ParseDecimal(c.Text, c.Max, value), c.Status);
        EXPECT_EQ(value, c.Status == DecimalStatus::Ok ? c.Value : 12345u) << "a failed parse leaves value alone";
    }
}

TEST(PlainText, PrintableEscapesControlBytesAndCutsLongText) {
    struct Case {
        // A std::string and not a char pointer, because one row holds a zero byte and needs its
        // length of 3 given.
        std::string Text;
        std::size_t Limit;
        std::string Shown;
    };
    // An escape shows as 4 characters and the dots come on top of the limit. With limit 6, "ab\n"
    // takes 2 + 4 = 6 and fits, but "abc\n" would take 7, so it stops after abc.
    const Case cases[] = {
        {"game.txt", ValueLimit, "game.txt"},
        {"", ValueLimit, ""},
        {" ~", ValueLimit, " ~"},
        {"a\nb\r\x1b[2J\x7f", ValueLimit, "a\\x0ab\\x0d\\x1b[2J\\x7f"},
        {std::string("n\0l", 3), ValueLimit, "n\\x00l"},
        {"p\xc5\x99\xc3\xad\xff\x80", ValueLimit, "p\xc5\x99\xc3\xad\\xff\\x80"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef..."},
        {"abcdefg", 0, "..."},
        // The limit counts what is shown, and an escape is never split.
        {"ab\n", 6, "ab\\x0a"},
        {"abc\n", 6, "abc..."},
        {"\n\n\n", 8, "\\x0a\\x0a..."},
        {std::string(100, 'y'), ValueLimit, std::string(48, 'y') + "..."},
        {std::string(50'000'000, '\n'), PathLimit, [] {
             // 64 escapes of 4 characters make 256, all that is shown of 50,000,000 bytes.
             std::string s;
             for (int i = 0; i < 64; ++i) s += "\\x0a";
             return s + "...";
         }()},
        {"x", std::string_view::npos, "x"},
    };
    for (const Case& c : cases) {
        // Keeps the trace of the huge row to 20 bytes; substr from 0 is valid for the empty text
        // too.
        SCOPED_TRACE(c.Text.substr(0, 20));
        EXPECT_EQ(Printable(c.Text, c.Limit), c.Shown);
    }
    EXPECT_EQ(Quoted(std::string(100, 'y')), "'" + std::string(48, 'y') + "...'");
    // The quote inside is left as it is; only the tab is escaped.
    EXPECT_EQ(Quoted("a'\tb"), "'a'\\x09b'");
    EXPECT_EQ(Quoted(""), "''");
}

TEST(PlainText, PrintableShowsValidUtf8AsItIsAndEscapesControlsAndBrokenSequences) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Shown;
    };
    // Literals such as "\x9b" "2J" are split because a hex escape in C++ takes every hex digit
    // that follows, so the 2 would join it. Broken sequences are escaped byte by byte, and reading
    // goes on at the next good character: in the row truncated before ASCII, the a is still shown.
    const Case cases[] = {
        {"a Czech name", "Nahr\xc3\xa1vky/hra.rec", "Nahr\xc3\xa1vky/hra.rec"},
        {"three and four bytes", "\xe2\x82\xac \xf0\x9f\x9a\x81", "\xe2\x82\xac \xf0\x9f\x9a\x81"},
        {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"C0 and DEL", "a\nb\x1b[31m\x7f", "a\\x0ab\\x1b[31m\\x7f"},
        {"C1 as a raw byte", "\x9b" "2J", "\\x9b2J"},
        {"C1 written in UTF-8", "\xc2\x85\xc2\x9b" "2J", "\\xc2\\x85\\xc2\\x9b2J"},
        {"the first letter past C1", "\xc2\xa0", "\xc2\xa0"},
        {"bidirectional overrides", "a\xe2\x80\xaa\xe2\x80\xae" "b", "a\\xe2\\x80\\xaa\\xe2\\x80\\xaeb"},
        {"bidirectional isolates", "\xe2\x81\xa6\xe2\x81\xa9", "\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
        {"direction marks", "\xe2\x80\x8e\xe2\x80\x8f", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f"},
        {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\xe2\\x80\\xa8\\xe2\\x80\\xa9"},
        {"next to the overrides", "\xe2\x80\xa7\xe2\x80\xaf", "\xe2\x80\xa7\xe2\x80\xaf"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"no such lead byte", "\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
        {"a lone continuation", "\x80" "a", "\\x80a"},
        {"truncated at the end", "ok\xc3", "ok\\xc3"},
        {"truncated before ASCII", "\xe2\x82" "a", "\\xe2\\x82a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // No limit is passed, so each row has to fit the default one; the longest expected text
        // has 26 characters.
        EXPECT_EQ(Printable(c.Text), c.Shown);
    }
    // A character counts its bytes against the limit and is never split.
    EXPECT_EQ(Printable("ab\xc3\xa1", 4), "ab\xc3\xa1");
    // The last character has 2 bytes, and 3 + 2 is past 4, so it is dropped whole.
    EXPECT_EQ(Printable("abc\xc3\xa1", 4), "abc...");
    // The first character takes 4 of the 6 bytes; the second would need 8, so the 2 left over stay
    // unused.
    EXPECT_EQ(Printable("\xf0\x9f\x9a\x81\xf0\x9f\x9a\x81", 6), "\xf0\x9f\x9a\x81...");
}

}  // namespace
}  // namespace run
