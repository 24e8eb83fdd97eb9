// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/playback_control.hpp"
#include "support/in_language.hpp"

namespace {

using platform::PlaybackAction;
using platform::PlaybackControl;
using platform::PlaybackKey;
using Kind = PlaybackAction::Kind;

// Drives the playback control by key presses and checks the action each press returns, then the
// speed and pause it leaves behind. The position is handed in with each press or title request, so
// these tests need no running playback. Speed and pause do carry over from press to press, so
// several tests depend on the order of their steps. The helpers for speed text, clock text,
// recording length and key repeat are called on the class, without a control. Times are in
// milliseconds, except for the spans in nanoseconds.
constexpr std::uint64_t Length = 296'000;  // 4:56

TEST(PlaybackControl, SeeksStayWithinTheRecordingAndAStandstillIsNoSeek) {
    const struct {
        PlaybackKey key;
        std::uint64_t position;
        // The target is an absolute position, not a distance: FarForward from 250'000 would reach
        // 310'000, so 296'000 is expected. An empty action stands for a press that would not move
        // the position.
        PlaybackAction expected;
    } cases[] = {
        {PlaybackKey::Forward, 0, {Kind::Seek, 10'000}},
        {PlaybackKey::Forward, 83'400, {Kind::Seek, 93'400}},
        {PlaybackKey::Forward, 290'000, {Kind::Seek, Length}},  // clamped to the end
        {PlaybackKey::Forward, Length, {}},                     // already there
        {PlaybackKey::Back, 83'400, {Kind::Seek, 73'400}},
        {PlaybackKey::Back, 10'000, {Kind::Seek, 0}},
        {PlaybackKey::Back, 9'999, {Kind::Seek, 0}},  // clamped to the start, never wrapped below it
        {PlaybackKey::Back, 0, {}},
        {PlaybackKey::FarForward, 100'000, {Kind::Seek, 160'000}},
        {PlaybackKey::FarForward, 250'000, {Kind::Seek, Length}},
        {PlaybackKey::FarBack, 100'000, {Kind::Seek, 40'000}},
        {PlaybackKey::FarBack, 59'000, {Kind::Seek, 0}},
        {PlaybackKey::Start, 1, {Kind::Seek, 0}},
        {PlaybackKey::Start, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        SCOPED_TRACE(c.position);
        // A new control for each row, so that the speed and pause checks below start from their
        // defaults and no row inherits state.
        PlaybackControl control(Length);
        EXPECT_EQ(control.Press(c.key, c.position), c.expected);
        EXPECT_EQ(control.SpeedStep(), 0) << "a seek leaves the speed";
        EXPECT_FALSE(control.Paused()) << "a seek leaves the pause";
    }
}

TEST(PlaybackControl, SpeedStepsByDoublingFromAQuarterToSixteenTimes) {
    PlaybackControl control(Length);
    // Step 0 is 1x and each step doubles it, so four presses reach 16x. The fifth returns Nothing
    // and must leave the speed as it was.
    const struct {
        Kind what;
        const char* speed;
    } faster[] = {{Kind::SpeedChanged, "2x"}, {Kind::SpeedChanged, "4x"}, {Kind::SpeedChanged, "8x"},
                  {Kind::SpeedChanged, "16x"}, {Kind::Nothing, "16x"}};
    for (const auto& step : faster) {
        SCOPED_TRACE(step.speed);
        EXPECT_EQ(control.Press(PlaybackKey::Faster, 0).What, step.what);
        EXPECT_EQ(PlaybackControl::SpeedText(control.SpeedStep()), step.speed);
    }
    // Goes on from the 16x reached above, with the same control: six presses pass through 1x down
    // to 1/4x.
    const std::vector<std::string> slower = {"8x", "4x", "2x", "1x", "1/2x", "1/4x"};
    for (const std::string& speed : slower) {
        EXPECT_EQ(control.Press(PlaybackKey::Slower, 0).What, Kind::SpeedChanged);
        EXPECT_EQ(PlaybackControl::SpeedText(control.SpeedStep()), speed);
    }
    EXPECT_EQ(control.Press(PlaybackKey::Slower, 0).What, Kind::Nothing) << "1/4x is the slowest";
    EXPECT_EQ(control.SpeedStep(), PlaybackControl::SlowestStep);
}

TEST(PlaybackControl, TheSpeedChangesOnlyTheRealTimeOfGameTime) {
    // A 55 ms pause, in nanoseconds, at each speed; the game time real time brings is its inverse.
    const struct {
        int presses;  // + when positive, - when negative
        // The span divided by two to the power of the step: 55'000'000 / 16 = 3'437'500 at step 4,
        // and times 4 at step -2. Each row divides exactly, so the way back can be compared
        // without rounding.
        std::uint64_t real;
    } cases[] = {{-2, 220'000'000}, {-1, 110'000'000}, {0, 55'000'000}, {1, 27'500'000}, {4, 3'437'500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        PlaybackControl control(Length);
        // The sign picks the key and the magnitude the number of presses: -2 is two presses of
        // Slower.
        for (int i = 0; i < (c.presses < 0 ? -c.presses : c.presses); ++i)
            control.Press(c.presses < 0 ? PlaybackKey::Slower : PlaybackKey::Faster, 0);
        EXPECT_EQ(control.RealSpan(55'000'000), c.real);
        EXPECT_EQ(control.GameSpan(c.real), 55'000'000u);
    }
}

TEST(PlaybackControl, TitleShowsPositionLengthAndSpeedOrThePause) {
    const testsupport::InLanguage czech(texts::Language::Czech);
    PlaybackControl control(Length);
    // Part seconds are dropped, not rounded: 83'999 ms is 83 whole seconds, hence 1:23.
    EXPECT_EQ(control.Title(83'999), "prehravani 1:23 / 4:56, 1x");
    control.Press(PlaybackKey::Faster, 0);
    EXPECT_EQ(control.Title(0), "prehravani 0:00 / 4:56, 2x");
    EXPECT_EQ(control.Press(PlaybackKey::PauseResume, 0).What, Kind::Paused);
    EXPECT_EQ(control.Title(60'000), "prehravani 1:00 / 4:56, pauza");
    control.TogglePause();  // the Pause key is the same pause
    EXPECT_FALSE(control.Paused());
    // Paused again by the toggle, so the key press that follows must report Resumed; separate
    // pause states would give Paused there.
    control.TogglePause();
    EXPECT_EQ(control.Press(PlaybackKey::PauseResume, 0).What, Kind::Resumed);
    // The 2x set before the pause comes back with the resume, and 999'999 is shown as the length.
    EXPECT_EQ(control.Title(999'999), "prehravani 4:56 / 4:56, 2x") << "never past the end";
    // Two steps down from 2x: 1x, then 1/2x.
    control.Press(PlaybackKey::Slower, 0);
    control.Press(PlaybackKey::Slower, 0);
    EXPECT_EQ(control.Title(1'000), "prehravani 0:01 / 4:56, 1/2x");
}

// The title in English, where the locale asks for no other language.
TEST(PlaybackControl, TitleInEnglish) {
    PlaybackControl control(Length);
    EXPECT_EQ(control.Title(83'999), "playback 1:23 / 4:56, 1x");
    control.Press(PlaybackKey::PauseResume, 0);
    EXPECT_EQ(control.Title(60'000), "playback 1:00 / 4:56, paused");
}

TEST(PlaybackControl, ClockTextAndLength) {
    // Hours appear from 3'600'000 on, and only then are the minutes padded to two digits: 599'000
    // gives 9:59, but 3'661'000 gives 1:01:01.
    const struct {
        std::uint64_t ms;
        const char* text;
    } cases[] = {{0, "0:00"},         {999, "0:00"},           {59'999, "0:59"},          {60'000, "1:00"},
                 {599'000, "9:59"},   {3'599'999, "59:59"},    {3'600'000, "1:00:00"},    {3'661'000, "1:01:01"},
                 {36'000'000, "10:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(PlaybackControl::ClockText(c.ms), c.text) << c.ms;

    using platform::EventKind;
    // The length is the time of the last event whatever its kind, and zero without events.
    EXPECT_EQ(PlaybackControl::LengthOf({}), 0u);
    EXPECT_EQ(PlaybackControl::LengthOf({{0, EventKind::Move, 1, 2}, {4'500, EventKind::Key, 27, 0}}), 4'500u);
    EXPECT_EQ(PlaybackControl::LengthOf({{10, EventKind::Key, 97, 0}, {96'000, EventKind::Quit, 0, 0}}), 96'000u)
        << "a recording that ended by a quit ends with it";
}

TEST(PlaybackControl, OnlyTheSeeksRepeatWhileTheirKeyIsHeld) {
    EXPECT_FALSE(PlaybackControl::RepeatsWhileHeld(PlaybackKey::PauseResume));
    EXPECT_FALSE(PlaybackControl::RepeatsWhileHeld(PlaybackKey::Faster));
    EXPECT_FALSE(PlaybackControl::RepeatsWhileHeld(PlaybackKey::Slower));
    // Start counts as a seek here; held at position 0 it simply yields empty actions, as the first
    // test shows.
    for (const PlaybackKey key : {PlaybackKey::Forward, PlaybackKey::Back, PlaybackKey::FarForward,
                                  PlaybackKey::FarBack, PlaybackKey::Start})
        EXPECT_TRUE(PlaybackControl::RepeatsWhileHeld(key)) << static_cast<int>(key);
}

}  // namespace
