// SPDX-License-Identifier: MIT
// The recorder, and a recording replayed headless giving the same game, frame for frame.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/input_event.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/quit.hpp"
#include "run/recordings/recorder.hpp"
#include "run/recordings/script.hpp"
#include "support/run_program.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;
using testsupport::ReadWholeFile;
using testsupport::RunProgram;
using testsupport::TempPath;

// Shares its name with run::Recorder, which is why the tests write the class under test with its
// namespace.
class Recorder : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        std::remove(path.c_str());
        // A test that stops before Finish leaves the part file and not the final one, so both
        // names are removed.
        std::remove((path + ".part").c_str());
    }
    // Clears what deliveries and quits leave in the process: the observer, the clock, the request
    // to quit and the mouse. It runs before and after each test, so the order of the tests does
    // not matter.
    static void Reset() {
        platform::SetDeliveryObserver({});
        platform::ResetCrt();
        platform::ResetQuit();
        platform::ResetMouseDriver();
    }

    const std::string path = TempPath("recorder.txt");
    // A fixed origin, so that the whole file can be compared.
    const run::RecordingOrigin origin{"headless", "Linux 6.1.0 x86_64", "vrtulnik --seed 7", "", 1798151667,
                                      std::nullopt, {}, {}};
    // Made by the same function the recorder's text is compared with, so these tests check where
    // the lines stand and leave their wording to the tests of recording info.
    const std::string originLines = run::FormatOriginComments(origin, VRTULNIK_VERSION);
};

TEST_F(Recorder, TwoRecordersOfOneRunEachHearEveryEventAndOneThatStartsLateBeginsWithTheEventsGiven) {
    const std::string other = TempPath("recorder-kept.txt");
    std::string error;
    {
        run::Recorder first, second;
        ASSERT_TRUE(first.Open(path, error)) << error;
        ASSERT_TRUE(second.Open(other, error)) << error;
        first.Start(7, platform::Adapter::Vga, origin);
        platform::DeliverEvent({120, EventKind::Move, 3, 4});
        // Only the first recorder is told of this frame, since the second has not started yet.
        first.FrameEnded();
        // The second starts as a playback goes live: with what the game was given before.
        second.Start(7, platform::Adapter::Vga, origin, platform::EventList{{120, EventKind::Move, 3, 4}});
        platform::DeliverEvent({250, EventKind::Down, 1, 0});
        first.FrameEnded();
        second.FrameEnded();
        // Finishing the first must take off only its own listening. The key at 300 shows it:
        // missing from this recorder's file, present in the other's.
        EXPECT_TRUE(first.Finish(0));
        // The one still recording hears on after the other has finished.
        platform::DeliverEvent({300, EventKind::Key, 'a', 0});
        // No FrameEnded follows the key at 300, so it is Finish that writes the events of an
        // unfinished frame.
        EXPECT_TRUE(second.Finish(0));
        platform::DeliverEvent({400, EventKind::Move, 9, 9});
    }
    const std::string head = run::FormatScriptHeader(7, platform::Adapter::Vga) + originLines;
    EXPECT_EQ(ReadWholeFile(path), head + "120 move 3 4\n250 down right\n# exit: 0\n" + run::FormatScriptTrailer());
    // The same head and the same first event as in the first file, so a recording begun late still
    // replays from the beginning.
    EXPECT_EQ(ReadWholeFile(other),
              head + "120 move 3 4\n250 down right\n300 key a\n# exit: 0\n" + run::FormatScriptTrailer());
    std::remove(other.c_str());
}

TEST_F(Recorder, WritesTheEventsDeliveredBetweenStartAndFinishAndTheQuitTaken) {
    const struct {
        const char* name;
        bool quit;
        std::string lines;
    } cases[] = {
        {"a game that ended by itself", false, "120 move 3 4\n250 down right\n300 key a\n"},
        {"a game ended by a quit", true, "120 move 3 4\n250 down right\n300 key a\n0 quit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test and not once per case, so the state is cleared here
        // as well.
        Reset();
        std::string error;
        {
            run::Recorder recorder;
            ASSERT_TRUE(recorder.Open(path, error)) << error;
            // An open recorder does not listen yet. This event comes before Start and must be
            // missing from the file.
            platform::DeliverEvent({5, EventKind::Move, 1, 1});
            recorder.Start(7, platform::Adapter::Ega, origin);
            platform::DeliverEvent({120, EventKind::Move, 3, 4});
            platform::DeliverEvent({250, EventKind::Down, 1, 0});
            platform::DeliverEvent({300, EventKind::Key, 'a', 0});
            if (c.quit) {
                // The quit is requested and then seen by the question below, as a game's loop
                // would see it. It stands in the file as "0 quit" after an event at 300, so its
                // time is not taken from the last event.
                platform::RequestQuit();
                ASSERT_TRUE(platform::QuitRequested());
            }
            recorder.Finish(0);
            // Delivered after Finish while the recorder still exists, so it is Finish that ends
            // the listening and not the destructor.
            platform::DeliverEvent({400, EventKind::Move, 9, 9});
        }
        EXPECT_EQ(ReadWholeFile(path), run::FormatScriptHeader(7, platform::Adapter::Ega) + originLines + c.lines +
                                           "# exit: 0\n" + run::FormatScriptTrailer());
    }
}

TEST_F(Recorder, GrowsAsNamePartAFrameAtATimeAndBecomesNameAtTheEnd) {
    // While the game runs the recording is found under this name; the final name stays free until
    // the recording is complete.
    const std::string part = path + ".part";
    std::string error;
    run::Recorder recorder;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
    recorder.Start(7, platform::Adapter::Vga, origin);
    const std::string header = run::FormatScriptHeader(7, platform::Adapter::Vga) + originLines;
    // The header is there from the start, so that even a game that dies in its first frame leaves it.
    EXPECT_EQ(ReadWholeFile(part), header);
    platform::DeliverEvent({120, EventKind::Move, 3, 4});
    platform::DeliverEvent({250, EventKind::Down, 1, 0});
    // Within a frame nothing is written yet: the file holds whole frames only.
    EXPECT_EQ(ReadWholeFile(part), header);
    // The two events held back so far go out together here. What a crash leaves on disk therefore
    // ends at a frame's end.
    recorder.FrameEnded();
    const std::string frame1 = header + "120 move 3 4\n250 down right\n";
    EXPECT_EQ(ReadWholeFile(part), frame1);
    platform::DeliverEvent({300, EventKind::Key, 'a', 0});
    EXPECT_EQ(ReadWholeFile(part), frame1);
    recorder.FrameEnded();
    EXPECT_EQ(ReadWholeFile(part), frame1 + "300 key a\n");
    // access with F_OK asks only whether the name exists, and a result other than 0 means that it
    // does not.
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the final name appeared before the end";
    // This key comes after the last ended frame, so only Finish can bring it into the file.
    platform::DeliverEvent({310, EventKind::Key, 'z', 0});
    // Called before Finish, which puts the figures between the last event and the exit line.
    recorder.Report({12, 4, 30, 33, 13, 2});
    recorder.Finish(3);
    // Once finished, the recording exists only under its final name, with the exit code 3 that was
    // given to Finish.
    EXPECT_NE(::access(part.c_str(), F_OK), 0) << "the part file is left";
    EXPECT_EQ(ReadWholeFile(path), frame1 + "300 key a\n310 key z\n" +
                                       "# report: enemies=12 hits=4 shots=30 enemy-rate=33 shot-rate=13 lives=2\n"
                                       "# exit: 3\n" + run::FormatScriptTrailer());
}

TEST(Record, AHeadlessRecordingReplaysIntoTheSameTrace) {
    const std::string golden = std::string(VRTULNIK_TEST_DIR) + "/golden/esc_vga.script";
    const std::string record = TempPath("rec.txt");
    const std::string first = TempPath("first.jsonl");
    const std::string second = TempPath("second.jsonl");
    // The trace is taken in the same run as the recording, so it shows the very game the replay
    // has to repeat.
    ASSERT_EQ(RunProgram({"--headless", "--script", golden, "--record", record, "--trace", first}).ExitCode, 0);
    const std::string recording = ReadWholeFile(record);
    EXPECT_NE(recording.find("seed 11\n"), std::string::npos);
    EXPECT_NE(recording.find("adapter vga\n"), std::string::npos);
    // Neither seed nor adapter is given: the replay has to take seed 11 and vga from the
    // recording's own header.
    ASSERT_EQ(RunProgram({"--headless", "--script", record, "--trace", second}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(first), ReadWholeFile(second));
    // Does the comparison once more through the program's own --verify, which must agree with the
    // comparison of the bytes above.
    EXPECT_EQ(RunProgram({"--headless", "--script", record, "--verify", first}).ExitCode, 0);

    // Cut short anywhere, even between two whole lines, a recording is refused rather than half-played.
    testsupport::WriteFile(record, recording.substr(0, recording.size() / 2));
    auto r = RunProgram({"--headless", "--script", record, "--trace", second});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(record + ":"), std::string::npos) << r.Err;
    // The search starts before the final line end and so finds the one ahead of the last line. Of
    // "# exit: 0" and "# end of recording" only the second is cut off, which leaves whole lines
    // and just the missing end to complain about.
    const std::size_t lastEvent = recording.rfind('\n', recording.size() - 2);
    testsupport::WriteFile(record, recording.substr(0, lastEvent + 1));
    r = RunProgram({"--headless", "--script", record});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("recording cut short"), std::string::npos) << r.Err;
    // Allowed, the cut recording replays the same game up to its cut.
    r = RunProgram({"--headless", "--script", record, "--allow-cut", "--trace", second});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::string replayed = ReadWholeFile(second);
    // The cut replay may differ from the first run in its report and what follows, so only the
    // records ahead of the report are compared.
    const std::string frames = replayed.substr(0, replayed.find("{\"event\":\"report\""));
    // Keeps the comparison below from passing on nothing: an empty text would match the start of
    // any trace.
    EXPECT_GT(frames.size(), 1000u);
    EXPECT_EQ(ReadWholeFile(first).substr(0, frames.size()), frames);
    for (const auto& p : {record, first, second}) std::remove(p.c_str());
}

TEST(Record, AGameEndedByAQuitRecordsTheQuitAndReplaysWithoutFrames) {
    const std::string script = TempPath("moves.txt");
    testsupport::WriteFile(script, "0 move 200 200\n500 down right\n900 up right\n2000 move 300 100\n");
    const std::string record = TempPath("rec2.txt");
    const std::string first = TempPath("first2.jsonl");
    const std::string second = TempPath("second2.jsonl");
    // The limit of 30 frames ends the game before it ends by itself, and this is what brings a
    // quit into the recording.
    ASSERT_EQ(RunProgram({"--headless", "--seed", "3", "--script", script, "--frames", "30", "--record", record,
                          "--trace", first})
                  .ExitCode,
              0);
    const std::string recording = ReadWholeFile(record);
    // 30 frames of 275 ms each: the quit is taken at the loop test after frame 30.
    EXPECT_NE(recording.find("8250 quit\n"), std::string::npos) << recording;
    // The frame limit and the seed are left out on purpose. The replay must stop after the same
    // frame only because of the quit line, and start from the seed in the header.
    ASSERT_EQ(RunProgram({"--headless", "--script", record, "--trace", second}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(first), ReadWholeFile(second));
    for (const auto& p : {script, record, first, second}) std::remove(p.c_str());
}

}  // namespace
