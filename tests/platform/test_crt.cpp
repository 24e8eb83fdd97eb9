// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/crt.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/quit.hpp"
#include "support/fake_host.hpp"

namespace {

// Exercises the keyboard buffer, upper-casing, delays and console output of the platform's CRT
// calls. Keystrokes enter through PushKey or PushExtendedKey and leave through ReadKey in the same
// order. The state behind these calls is global, so it is reset and a new fake host attached
// before each test.
class Crt : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetCrt();
        platform::ResetQuit();
        platform::SetHost(&host);
    }
    void TearDown() override { platform::SetHost(nullptr); }
    testsupport::FakeHost host;
};

TEST_F(Crt, ExtendedKeyGivesZeroThenScanCodeWithKeyPressedInBetween) {
    ASSERT_TRUE(platform::PushExtendedKey(72));
    ASSERT_TRUE(platform::PushKey('a'));
    EXPECT_TRUE(platform::KeyPressed());
    EXPECT_EQ(platform::ReadKey(), 0);
    EXPECT_TRUE(platform::KeyPressed());
    // The scan code is still owed after the zero, so one extended keystroke takes two reads.
    EXPECT_EQ(platform::ReadKey(), 72);
    EXPECT_EQ(platform::ReadKey(), 'a');
    EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(Crt, KeyPressedNeverTakesTheKey) {
    platform::PushKey('x');
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(platform::KeyPressed());
    EXPECT_EQ(platform::KeystrokesWaiting(), 1);
}

TEST_F(Crt, BufferHoldsFifteenKeystrokesAndDropsTheRest) {
    for (int i = 0; i < platform::KeyBufferSize; ++i) EXPECT_TRUE(platform::PushKey(static_cast<std::uint8_t>('a' + i)));
    EXPECT_FALSE(platform::PushKey('z'));
    // An extended key is refused whole: the reads below find only the letters, with no stray zero
    // or scan code.
    EXPECT_FALSE(platform::PushExtendedKey(80));
    for (int i = 0; i < platform::KeyBufferSize; ++i) EXPECT_EQ(platform::ReadKey(), 'a' + i);
    EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(Crt, ReadKeyOnEmptyBufferDoesNotHangWhenNothingCanArrive) {
    EXPECT_EQ(platform::ReadKey(), 0);
    // With nothing to wait for, ReadKey returns 0 and the host is left marked as quit.
    EXPECT_TRUE(host.Quit);
}

TEST_F(Crt, UpCaseChangesOnlyLowerCaseLetters) {
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<std::uint8_t>(c);
        // For example 'a' is 97 and becomes 65, 'A'; bytes above 127 stay as they are.
        const std::uint8_t expected = (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : ch;
        EXPECT_EQ(platform::UpCase(ch), expected) << c;
    }
}

TEST_F(Crt, DelayAdvancesGameTimeAndZeroPassesNothing) {
    platform::Delay(55);
    platform::Delay(0);
    platform::Delay(65535);
    // The sum is 65590, more than 16 bits hold, so the clock must be wider than the delay's
    // argument.
    EXPECT_EQ(platform::GameTime(), 55u + 65535u);
    // The zero delay never reaches the host as a pause.
    EXPECT_EQ(host.Pauses, (std::vector<std::uint16_t>{55, 65535}));
}

TEST_F(Crt, ConsoleLineGoesToTheSink) {
    std::vector<std::string> lines;
    platform::SetConsoleSink([&](std::string_view s) { lines.emplace_back(s); });
    platform::WriteLine("Hello.");
    platform::SetConsoleSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"Hello."}));
}

}  // namespace
