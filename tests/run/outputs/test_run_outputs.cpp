// SPDX-License-Identifier: MIT
#include "run/outputs/run_outputs.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/quit.hpp"

#include "game/hra.hpp"
#include "platform/present_watch.hpp"
#include "support/fake_host.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

// An output that says in the log what it is asked, and answers as it was told to.
class LoggingOutput final : public Output, public platform::PresentWatcher {
public:
    // The log is held by reference and shared by the outputs of a test, so their lines stand in
    // the order of the calls across outputs. It must outlive them.
    LoggingOutput(std::vector<std::string>& log, std::string name, Turn turn) : log_(log), name_(std::move(name)), turn_(turn) {}
    // Left empty, NameFiles gives no output file for this one, though it still gives its input.
    std::string Path;          // its output's name, if any
    // The two failures change only the returned value. The call is noted before it fails, so the
    // log also shows who was asked and refused.
    bool FailRead = false;
    bool FailOpen = false;
    bool Watches = false;
    bool Describes = false;
    bool GoesBack = true;
    // A negative value is the mark for passing the code on, since 0 is itself a verdict an output
    // may give.
    int Verdict = -1;          // the code Finish returns; -1 for the one it was given

    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override {
        // The input is given for each output, with the same /dev/null behind it. Several outputs
        // in one list therefore share an input path, and the check of names must let that pass.
        inputs.push_back({"--" + name_ + "-in", "-", "/dev/null", FileUse::Input});
        if (!Path.empty()) outputs.push_back({"--" + name_, Path, Path, FileUse::Output});
    }
    Turn TakesTurn() const override { return turn_; }
    bool ReadInputs(std::string& error) override {
        Note("read");
        // The text is set on success too, so a caller has to go by the returned value and not by
        // whether error is empty.
        error = name_ + " unreadable";
        return !FailRead;
    }
    bool Open(std::string& error) override {
        Note("open");
        error = name_ + " refused";
        return !FailOpen;
    }
    bool DescribesRun() const override { return Describes; }
    void Begin(const RunBegins& begins) override { Note("begin " + std::to_string(begins.Seed)); }
    // The output is its own watcher. Null means that it does not watch, and then no "present" line
    // of its own can reach the log.
    platform::PresentWatcher* Presents() override { return Watches ? this : nullptr; }
    bool LetsTimeGoBack() const override { return GoesBack; }
    void OnSeek(const platform::SeekNote&) override { Note("seek"); }
    void OnStart(const game::Hra&) override { Note("start"); }
    void OnFrame(const game::Hra&, std::uint64_t frame) override { Note("frame " + std::to_string(frame)); }
    void OnReport(const game::Hra&) override { Note("report"); }
    void OnReportDone(const game::Hra&) override { Note("done"); }
    void OnPresent(const platform::Framebuffer&, const platform::ScreenChange&, std::uint64_t) override {
        Note("present");
    }
    int Finish(int code) override {
        Note("finish " + std::to_string(code));
        // With Verdict 3 a given 0 becomes 3; with -1 a given 3 is handed on as 3.
        return Verdict >= 0 ? Verdict : code;
    }
    // Fails for good, as a write that met code would.
    void Fail(int code) { Lose(code, name_ + ": cannot write", "the " + name_); }

private:
    // Puts the name before each entry, so that "clip" finishing with 0 reads "clip finish 0" and
    // equal calls to different outputs can be told apart.
    void Note(const std::string& what) { log_.push_back(name_ + " " + what); }
    std::vector<std::string>& log_;
    std::string name_;
    Turn turn_;
};

class Outputs : public ::testing::Test {
protected:
    // Adds an output called name of turn; the returned pointer stays the list's.
    LoggingOutput& Add(const std::string& name, Turn turn) {
        auto output = std::make_unique<LoggingOutput>(log, name, turn);
        // The reference is taken before the move, which leaves the local pointer null. The object
        // itself stays where it is on the heap, so a test can go on changing its fields for as
        // long as the list owns it.
        LoggingOutput& added = *output;
        outputs.Add(std::move(output));
        return added;
    }
    // Presents a fresh screen, as the services do at every pause.
    void Present() {
        platform::Framebuffer screen;
        screen.Resize(8, 8);
        testsupport::FakeHost host;
        // No output is handed over here. A watcher hears of the screen only through what Begin set
        // up, which is what the test of watchers relies on.
        platform::PresentScreen(host, screen, 0);
    }

    // Declared before outputs and so destroyed after it: the outputs hold a reference to this log
    // until they are gone.
    std::vector<std::string> log;
    RunOutputs outputs;
};

TEST_F(Outputs, NamesGoInTheListsOrderAndEverythingElseByTurn) {
    testsupport::TempDir dir;
    // The outputs are added as plain, last, second, first, while their turns give first, plain,
    // second, last. The two orders differ, so the test can tell which of them a call follows.
    // Plain and second have the same turn and keep the order they were added in.
    Add("plain", Turn::InTurn).Path = dir / "same";
    Add("last", Turn::Last);
    Add("second", Turn::InTurn);
    LoggingOutput& first = Add("first", Turn::First);
    first.Path = dir / "same";
    std::string error;
    ASSERT_TRUE(outputs.ReadInputs(error)) << error;
    // Every input before every output; the outputs in the list's order, so the first output names the pair.
    EXPECT_FALSE(outputs.CheckNames(error));
    EXPECT_EQ(error, "--plain " + dir / "same" + " and --first " + dir / "same" + " are the same file");
    // Changes the object already in the list. The next check passes, so the names are asked for
    // anew each time and not remembered from the failed check.
    first.Path.clear();
    // The run's own input has the same /dev/null behind it as the inputs of the four outputs.
    // Inputs that share a file must not count as a clash.
    outputs.AddInput({"--script", "s", "/dev/null", FileUse::Input});
    ASSERT_TRUE(outputs.CheckNames(error)) << error;
    EXPECT_FALSE(outputs.WritesToStandardOutput());
    ASSERT_TRUE(outputs.Open(error)) << error;
    outputs.Begin({7, platform::Adapter::Vga, {}});
    outputs.OnStart(game::Game());
    outputs.OnFrame(game::Game(), 1);
    outputs.OnReport(game::Game());
    outputs.OnReportDone(game::Game());
    outputs.OnSeek({});
    EXPECT_EQ(outputs.Finish(0), 0);
    std::vector<std::string> expected;
    // Nine steps by four names make 36 lines. The step is the outer loop: all four outputs take a
    // step before any of them takes the next one, including the steps that come while the game
    // runs.
    for (const std::string step : {"read", "open", "begin 7", "start", "frame 1", "report", "done", "seek", "finish 0"})
        for (const std::string name : {"first", "plain", "second", "last"}) expected.push_back(name + " " + step);
    EXPECT_EQ(log, expected);
}

TEST_F(Outputs, TheCodeGoesThroughEachFinishSoTheLastEndsWithTheVerdict) {
    Add("last", Turn::Last);
    Add("judge", Turn::InTurn).Verdict = 3;
    Add("clip", Turn::First);
    // The 0 goes to clip, which returns it; judge gets 0 and answers 3; last gets that 3 and hands
    // it on as the result. The output whose turn is last therefore sees the verdicts of the
    // others.
    EXPECT_EQ(outputs.Finish(0), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"clip finish 0", "judge finish 0", "last finish 3"}));
}

TEST_F(Outputs, TheFirstInputOrOutputThatFailsStopsTheRest) {
    Add("b", Turn::InTurn).FailRead = true;
    Add("a", Turn::First).FailOpen = true;
    Add("c", Turn::Last);
    std::string error;
    // The reading goes a, b, c by turn: a succeeds, b fails and c is not asked. The error is b's,
    // although a wrote its own text there before.
    EXPECT_FALSE(outputs.ReadInputs(error));
    EXPECT_EQ(error, "b unreadable");
    // Open is tried although the reading failed, to test its stopping apart from that of
    // ReadInputs. Here a comes first and refuses, so b and c leave no "open" line.
    EXPECT_FALSE(outputs.Open(error));
    EXPECT_EQ(error, "a refused");
    EXPECT_EQ(log, (std::vector<std::string>{"a read", "b read", "a open"}));
}

TEST_F(Outputs, WatchersSeeThePresentsFromBeginUntilFinishOrUntilTheOutputsAreDropped) {
    // Takes part in Begin and Finish but gives no watcher, so it must be missing from the
    // "present" lines.
    Add("quiet", Turn::InTurn);
    Add("clip", Turn::First).Watches = true;
    Add("other", Turn::InTurn).Watches = true;
    Present();
    EXPECT_TRUE(log.empty()) << "nobody watches before the game begins";
    outputs.Begin({});
    // Drops the "begin" lines, so that the comparison below holds the presents alone.
    log.clear();
    Present();
    EXPECT_EQ(log, (std::vector<std::string>{"clip present", "other present"}));
    log.clear();
    outputs.Finish(0);
    // Adds nothing: the expected log ends with the three finishes, so Finish has taken the
    // watchers off again.
    Present();
    EXPECT_EQ(log, (std::vector<std::string>{"clip finish 0", "quiet finish 0", "other finish 0"}));

    // Outputs dropped unfinished watch no more either.
    log.clear();
    {
        RunOutputs dropped;
        auto watching = std::make_unique<LoggingOutput>(log, "dropped", Turn::InTurn);
        watching->Watches = true;
        dropped.Add(std::move(watching));
        dropped.Begin({});
        // The outputs are moved while they are watching. The present below must be heard once: not
        // lost with the move, and not heard twice through the list moved from.
        RunOutputs moved(std::move(dropped));
        Present();
    }
    // Both lists are gone by now without a Finish. A watcher still registered would write to the
    // log here, or be called after its end.
    Present();
    EXPECT_EQ(log, (std::vector<std::string>{"dropped begin 0", "dropped present"}));
}

TEST_F(Outputs, OneOutputThatCannotGoBackForbidsSeekingBackAndOneThatDescribesTheRunAsksForIt) {
    // With no outputs nothing forbids going back and nothing asks for a description. One output is
    // enough to turn either answer round.
    EXPECT_TRUE(outputs.LetTimeGoBack());
    EXPECT_FALSE(outputs.DescribesRun());
    Add("trace", Turn::InTurn);
    // The trace keeps the defaults of LoggingOutput, GoesBack true and Describes false, so adding
    // it changes neither answer.
    EXPECT_TRUE(outputs.LetTimeGoBack());
    LoggingOutput& recording = Add("recording", Turn::Last);
    recording.GoesBack = false;
    recording.Describes = true;
    EXPECT_FALSE(outputs.LetTimeGoBack());
    EXPECT_TRUE(outputs.DescribesRun());
}

TEST_F(Outputs, AHeadlessRunWhoseEveryOutputHasGoneEndsAtOnceAndAClosedPipeEndsItWith141) {
    // The i-th code goes to the i-th output, and the outputs are named a, b by position. The exit
    // 141 is what a shell shows for a process ended by SIGPIPE, 128 + 13.
    const struct {
        const char* name;
        bool headless;
        std::vector<int> codes;  // what each output meets; 0 for none
        bool ends;
        int exit;
        std::string lastLine;
    } cases[] = {
        {"a closed pipe under the only output", true, {EPIPE}, true, 141,
         "vrtulnik: a: cannot write; without the a no output is left, so the game ends\n"},
        {"a full disk under both", true, {ENOSPC, EIO}, true, 0,
         "vrtulnik: b: cannot write; without the b no output is left, so the game ends\n"},
        {"a closed pipe, then a full disk", true, {EPIPE, ENOSPC}, true, 141,
         "vrtulnik: b: cannot write; without the b no output is left, so the game ends\n"},
        {"one output left", true, {EPIPE, 0}, false, 0,
         "vrtulnik: a: cannot write; the game goes on without the a\n"},
        {"a window", false, {EPIPE}, false, 0, "vrtulnik: a: cannot write; the game goes on without the a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request to quit is shared by the whole process. Without the reset, a case that ended
        // the game would make the next one look as if it had ended too.
        platform::ResetQuit();
        RunOutputs run;
        std::vector<LoggingOutput*> added;
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            auto output = std::make_unique<LoggingOutput>(log, name, Turn::InTurn);
            // Keeps a plain pointer for the failures below, since the ownership goes to run with
            // the next line. The pointers hold until run is destroyed at the end of the case.
            added.push_back(output.get());
            run.Add(std::move(output));
        }
        // Only a headless run asks for this. In the window case the only output is lost as well,
        // but the game goes on and no quit is requested.
        if (c.headless) run.EndWhenEveryOutputIsGone();
        run.Begin({1, platform::Adapter::Vga, {}});
        ::testing::internal::CaptureStderr();
        // The outputs fail in list order and a 0 skips one, so with {EPIPE, 0} only a is lost and
        // b keeps the game going.
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            if (c.codes[i] != 0) added[i]->Fail(c.codes[i]);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Only the end is compared, because with two failures the line about a stands before the
        // one about b.
        EXPECT_TRUE(err.ends_with(c.lastLine)) << err;
        EXPECT_EQ(platform::QuitRequested(), c.ends);
        // A closed pipe anywhere among the lost outputs decides the code, so {EPIPE, ENOSPC} gives
        // 141 although the disk failed last. That holds only when the run ended for want of
        // outputs: {EPIPE, 0} still gives 0.
        EXPECT_EQ(run.Finish(0), c.exit);
    }
    // Leaves no request behind for the tests that run after this one in the same process.
    platform::ResetQuit();
}

}  // namespace
}  // namespace run
