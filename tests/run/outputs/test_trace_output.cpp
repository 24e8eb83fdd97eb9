// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/restart.hpp"
#include "run/outputs/trace_output.hpp"
#include "run/trace/trace.hpp"
#include "support/game_fixture.hpp"
#include "support/run_program.hpp"

namespace {

// The two fixtures add nothing to GameTest; they only give the seek tests and the start test suite
// names of their own.
class SeekTrace : public testsupport::GameTest {};
class StartTrace : public testsupport::GameTest {};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    // getline drops the line end and gives no empty line after the last one, so seven records that
    // each end in a line end make seven lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Event(const std::string& record) {
    // Skips the nine characters of "event":" with their quotes, then reads up to the next quote.
    // The record must have an event field, as there is no check for a missing one.
    const auto at = record.find("\"event\":\"") + 9;
    return record.substr(at, record.find('"', at) - at);
}

TEST_F(SeekTrace, ASeekWritesWhereItLandedAndNothingOfItsUnseenRun) {
    StartGame();
    const std::string path = testsupport::TempPath("seek.jsonl");
    run::TraceOutput observer(platform::Adapter::Vga, path, std::nullopt);
    std::string error;
    ASSERT_TRUE(observer.Open(error)) << error;
    observer.OnStart(hra());
    observer.OnFrame(hra(), 1);
    observer.OnFrame(hra(), 2);
    // A seek back from frame 2: the game runs again from its start, unseen, up to frame 1.
    observer.OnSeek({false, 2, 700, 0, 0});
    // The rerun calls OnStart and OnFrame as a seen run does. Between the two OnSeek calls neither
    // may reach the file, so the list below has a single "start".
    observer.OnStart(hra());
    observer.OnFrame(hra(), 1);
    observer.OnSeek({true, 2, 700, 1, 275});
    // The game is seen again from here, so frame 2 is written a second time, after the seek
    // record.
    observer.OnFrame(hra(), 2);
    // A seek on from frame 2 to frame 4; the report comes before it lands.
    observer.OnSeek({false, 2, 600, 0, 0});
    observer.OnFrame(hra(), 3);
    // This report falls inside the unseen part and is dropped for good: landing writes the seek,
    // not what was held back.
    observer.OnReport(hra());
    observer.OnSeek({true, 2, 600, 4, 1100});
    // Finish writes the "exit" record, so the file is read only after it.
    EXPECT_EQ(observer.Finish(0), 0);
    const std::vector<std::string> lines = Lines(testsupport::ReadWholeFile(path));
    std::remove(path.c_str());
    std::vector<std::string> events;
    for (const std::string& line : lines) events.push_back(Event(line));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "frame", "frame", "seek", "frame", "seek", "exit"}));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "{\"event\":\"seek\",\"from\":2,\"to\":1,\"fromTime\":700,\"toTime\":275}");
    // Looking backwards from position 0 finds the text only at the very start, which makes this a
    // test of the prefix. The other fields of the frame are left open.
    EXPECT_EQ(lines[4].rfind("{\"event\":\"frame\",\"frame\":2,", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], "{\"event\":\"seek\",\"from\":2,\"to\":4,\"fromTime\":600,\"toTime\":1100}");
}

TEST_F(StartTrace, ItCarriesEverySeedAScriptMayGive) {
    StartGame();
    // A script's header takes any 64-bit seed; the record must not turn the upper half negative.
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{9223372036854775808u}, UINT64_MAX}) {
        const std::string record = run::StartRecord(hra(), platform::Adapter::Vga, seed);
        // The commas on both sides make sure that the whole number matches and not a part of a
        // longer one.
        EXPECT_NE(record.find(",\"seed\":" + std::to_string(seed) + ","), std::string::npos) << record;
    }
}

}  // namespace
