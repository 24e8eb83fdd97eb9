// Recording a game and replaying it headless gives the same game, frame for frame.

#include <gtest/gtest.h>

#include "support/run_program.hpp"

namespace {

using testsupport::ReadWholeFile;
using testsupport::RunProgram;
using testsupport::TempPath;

// Plays a script while recording and tracing it, then replays the recording and expects the second
// trace to equal the first byte for byte. The same recording is then damaged in two ways, and both
// have to be refused with exit code 2.
TEST(Record, AHeadlessRecordingReplaysIntoTheSameTrace) {
    const std::string golden = std::string(VRTULNIK_TEST_DIR) + "/golden/esc_vga.script";
    const std::string record = TempPath("rec.txt");
    const std::string first = TempPath("first.jsonl");
    const std::string second = TempPath("second.jsonl");
    ASSERT_EQ(RunProgram({"--headless", "--script", golden, "--record", record, "--trace", first}).ExitCode, 0);
    const std::string recording = ReadWholeFile(record);
    // The replay below is given no seed or adapter option, so the recording itself has to carry
    // both for the games to match.
    EXPECT_NE(recording.find("seed 11\n"), std::string::npos);
    EXPECT_NE(recording.find("adapter vga\n"), std::string::npos);
    ASSERT_EQ(RunProgram({"--headless", "--script", record, "--trace", second}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(first), ReadWholeFile(second));
    // The same comparison made by the program itself, which checks its run against the first trace
    // and exits with 0 when they agree.
    EXPECT_EQ(RunProgram({"--headless", "--script", record, "--verify", first}).ExitCode, 0);

    // Cut short anywhere, even between two whole lines, a recording is refused rather than half-played.
    testsupport::WriteFile(record, recording.substr(0, recording.size() / 2));
    // Half the bytes may end in the middle of a line, so the test asks for the file name in the
    // message and not for a particular reason.
    auto r = RunProgram({"--headless", "--script", record, "--trace", second});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(record + ":"), std::string::npos) << r.Err;
    // Starting at size - 2 steps over the final newline, so this finds the end of the line before
    // the last. For "a\nb\n" the search starts at 2 and finds 1, and keeping 2 bytes leaves "a\n":
    // whole lines with the last one gone.
    const std::size_t lastEvent = recording.rfind('\n', recording.size() - 2);
    testsupport::WriteFile(record, recording.substr(0, lastEvent + 1));
    r = RunProgram({"--headless", "--script", record});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("recording cut short"), std::string::npos) << r.Err;
    for (const auto& p : {record, first, second}) std::remove(p.c_str());
}

TEST(Record, AGameEndedByAQuitRecordsTheQuitAndReplaysWithoutFrames) {
    const std::string script = TempPath("moves.txt");
    testsupport::WriteFile(script, "0 move 200 200\n500 down right\n900 up right\n2000 move 300 100\n");
    const std::string record = TempPath("rec2.txt");
    const std::string first = TempPath("first2.jsonl");
    const std::string second = TempPath("second2.jsonl");
    ASSERT_EQ(RunProgram({"--headless", "--seed", "3", "--script", script, "--frames", "30", "--record", record,
                          "--trace", first})
                  .ExitCode,
              0);
    const std::string recording = ReadWholeFile(record);
    // 30 frames of 275 ms each: the quit is taken at the loop test after frame 30.
    EXPECT_NE(recording.find("8250 quit\n"), std::string::npos) << recording;
    // No seed and no frame limit are passed here. The seed has to come from the recording, and the
    // recorded quit has to stop the game where the limit of 30 frames stopped the first run.
    ASSERT_EQ(RunProgram({"--headless", "--script", record, "--trace", second}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(first), ReadWholeFile(second));
    for (const auto& p : {script, record, first, second}) std::remove(p.c_str());
}

}  // namespace
