// SPDX-License-Identifier: MIT
#include <csignal>
#include <memory>

#include <gtest/gtest.h>

#include "run/trace/json_fields.hpp"
#include "run/trace/trace_verify.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using run::TraceVerifier;
using run::Verdict;

// Field order, nesting and quoting all have to survive the split, because the verifier reports
// values as they stand in the text and compares keys by position.
TEST(JsonFields, SplitsTopLevelFieldsKeepingRawValues) {
    std::vector<run::JsonField> f;
    ASSERT_TRUE(run::SplitJsonObject(R"({"event":"frame","n":-3,"L":[[1,2,0],[3,4,1]],"s":"a,}b"})", f));
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].Key, "event");
    EXPECT_EQ(f[0].Value, "\"frame\"");
    EXPECT_EQ(f[1].Value, "-3");
    EXPECT_EQ(f[2].Value, "[[1,2,0],[3,4,1]]");
    EXPECT_EQ(f[3].Value, "\"a,}b\"");
    for (const char* bad : {"", "[1]", "{\"a\":1", "{\"a\":[1}", "{\"a\":}", "{\"a\":1}x", "{a:1}"})
        EXPECT_FALSE(run::SplitJsonObject(bad, f)) << bad;
}

// Records shared by the tests below. The two frames differ in nothing but their number, so
// swapping one for the other yields exactly one difference, in the field "frame".
const std::string Start = R"({"event":"start","GetMaxX":639,"GetMaxY":479})";
const std::string Frame1 = R"({"event":"frame","frame":1,"a":1,"b":2})";
const std::string Frame2 = R"({"event":"frame","frame":2,"a":1,"b":2})";

// The last record of a trace, as the reference holds it. The run's own exit goes to CheckExit as a
// number, not as text.
std::string Exit(int code) {
    return R"({"event":"exit","code":)" + std::to_string(code) + "}";
}

class Verify : public ::testing::Test {
protected:
    // A verifier opened on a reference holding text; fails the test when it does not open.
    std::unique_ptr<TraceVerifier> Opened(const std::string& text) {
        // Each call overwrites the same file, so a test has to be done with one verifier before it
        // opens the next.
        testsupport::WriteFile(path, text);
        auto verifier = std::make_unique<TraceVerifier>();
        std::string error;
        EXPECT_TRUE(verifier->Open(path, error)) << error;
        return verifier;
    }
    // The one-line message with which Open refuses a reference holding text.
    std::string Refused(const std::string& text) {
        testsupport::WriteFile(path, text);
        TraceVerifier verifier;
        std::string error;
        EXPECT_FALSE(verifier.Open(path, error));
        return error;
    }

    testsupport::TempDir dir;
    // Declared after dir because its initializer uses it, and members are initialized in the order
    // they are declared.
    std::string path = dir / "expected.jsonl";
    std::string message;
};

TEST_F(Verify, NamesTheFrameAndTheFirstFieldThatDiffers) {
    auto v = Opened(Start + "\n" + Frame1 + "\n");
    EXPECT_EQ(v->Check(Start, message), Verdict::Same);
    EXPECT_EQ(v->Check(R"({"event":"frame","frame":1,"a":1,"b":5})", message), Verdict::Differs);
    // Fields "frame" and "a" agree, so the report goes to the first one that does not.
    EXPECT_EQ(message, "verify: frame 1: b: expected 2, got 5");
}

TEST_F(Verify, EachDifferenceOfTheFieldsHasItsOwnLine) {
    struct Case {
        std::string Actual;
        std::string Message;
    };
    // A key that stands elsewhere in the reference counts as out of order, as when GetMaxY comes
    // second. A key the reference lacks, such as Extra, is reported as expected nothing, even
    // though it shifts the keys after it.
    const Case cases[] = {
        {R"({"event":"start","GetMaxX":640,"GetMaxY":479})", "verify: record 1: GetMaxX: expected 639, got 640"},
        {R"({"event":"start","GetMaxY":479,"GetMaxX":639})",
         "verify: record 1: keys in another order: expected GetMaxX, got GetMaxY (key 2)"},
        {R"({"event":"start","GetMaxX":639})", "verify: record 1: GetMaxY: expected 479, got nothing"},
        {R"({"event":"start","GetMaxX":639,"GetMaxY":479,"seed":4})", "verify: record 1: seed: expected nothing, got 4"},
        {R"({"event":"start","GetMaxX":639,"Extra":1,"GetMaxY":479})",
         "verify: record 1: Extra: expected nothing, got 1"},
        {R"({"event":"frame","frame":7})", "verify: frame 7: event: expected \"start\", got \"frame\""},
        // Spacing is not a difference: the fields are compared, not the bytes.
        {R"({ "event": "start", "GetMaxX": 639, "GetMaxY": 479 })", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Actual);
        // Check moves on to the next reference record, so each case needs a verifier that is still
        // at the first.
        auto v = Opened(Start + "\n");
        // The message is shared by all cases; clearing it lets the last one prove that an agreeing
        // record leaves it empty.
        message.clear();
        EXPECT_EQ(v->Check(c.Actual, message), c.Message.empty() ? Verdict::Same : Verdict::Differs);
        EXPECT_EQ(message, c.Message);
    }
}

TEST_F(Verify, ReferencesShorterAndLongerThanTheRun) {
    // Here the reference has its exit where the run still draws a frame.
    auto shorter = Opened(Start + "\n" + Exit(0) + "\n");
    EXPECT_EQ(shorter->Check(Start, message), Verdict::Same);
    EXPECT_EQ(shorter->Check(Frame1, message), Verdict::Differs);
    EXPECT_EQ(message, "verify: frame 1: event: expected \"exit\", got \"frame\"");

    // Here the reference has nothing left, which is reported as the end of the trace rather than
    // as a missing field.
    auto ended = Opened(Start + "\n");
    EXPECT_EQ(ended->Check(Start, message), Verdict::Same);
    EXPECT_EQ(ended->Check(Frame1, message), Verdict::Differs);
    EXPECT_EQ(message, "verify: frame 1: event: expected end of trace, got frame");

    auto longer = Opened(Start + "\n" + Frame1 + "\n" + Exit(0) + "\n" + Frame2 + "\n");
    EXPECT_EQ(longer->Check(Start, message), Verdict::Same);
    EXPECT_EQ(longer->Check(Frame1, message), Verdict::Same);
    // The exit itself agrees, but the reference goes on after it. The run has no record to name,
    // so the label uses the frame number of the leftover reference record.
    EXPECT_EQ(longer->CheckExit(0, false, message), Verdict::Differs);
    EXPECT_EQ(message, "verify: frame 2: event: expected frame, got end of trace");

    auto exitMissing = Opened(Start + "\n" + Frame1 + "\n");
    EXPECT_EQ(exitMissing->Check(Start, message), Verdict::Same);
    EXPECT_EQ(exitMissing->Check(Frame1, message), Verdict::Same);
    EXPECT_EQ(exitMissing->CheckExit(0, false, message), Verdict::Differs);
    // Start and one frame were matched, so the run's exit is record 3, where the reference has
    // already ended.
    EXPECT_EQ(message, "verify: record 3: event: expected end of trace, got exit");
}

TEST_F(Verify, BlankLinesAndLineEndsOfEitherKindAreNotRecords) {
    // Blank lines come first and in between, both line endings occur, and the last record has no
    // newline at all. It still has to be read, or the exit would find the trace ended.
    auto v = Opened("\n" + Start + "\r\n\r\n\n" + Frame1 + "\n" + Exit(0));
    EXPECT_EQ(v->Check(Start, message), Verdict::Same) << message;
    EXPECT_EQ(v->Check(Frame1, message), Verdict::Same) << message;
    EXPECT_EQ(v->CheckExit(0, false, message), Verdict::Same) << message;
}

TEST_F(Verify, RecordsAreReadOneAtATimeAsTheRunGoes) {
    // What lies past the first difference is never read, so it cannot stop the run; what lies past a
    // record that agrees is found when the run gets there.
    const std::string overlong(TraceVerifier::MaxLine + 1, ' ');
    // The difference in frame 1 ends the comparison before the overlong third line is fetched.
    auto differs = Opened(Start + "\n" + Frame1 + "\n" + overlong + "\n");
    EXPECT_EQ(differs->Check(Start, message), Verdict::Same);
    EXPECT_EQ(differs->Check(Frame2, message), Verdict::Differs);
    EXPECT_EQ(message, "verify: frame 1: frame: expected 1, got 2");

    auto broken = Opened(Start + "\n" + Frame1 + "\nnot json\n");
    EXPECT_EQ(broken->Check(Start, message), Verdict::Same);
    EXPECT_EQ(broken->Check(Frame1, message), Verdict::Same);
    // A verdict apart from Differs, since a damaged reference says nothing about whether the run
    // was right. The line number counts from 1 in the file.
    EXPECT_EQ(broken->Check(Frame2, message), Verdict::Unreadable);
    EXPECT_EQ(message, path + ":3: not a trace record");

    auto cut = Opened(Start + "\n" + Frame1 + "\n" + overlong + "\n");
    EXPECT_EQ(cut->Check(Start, message), Verdict::Same);
    // Frame1 agrees, yet the verdict is already Unreadable: the length of the next line is found
    // when moving on to it. In the case above, text that is not JSON is reported one call later,
    // when that line is to be compared.
    EXPECT_EQ(cut->Check(Frame1, message), Verdict::Unreadable);
    EXPECT_EQ(message, path + ":3: a line longer than 1048576 bytes (1 MiB), so no trace record");
}

TEST_F(Verify, ALineUpToTheCapIsRead) {
    // The JSON splitter takes blanks after the object, so a record can be padded to any length.
    const std::size_t cap = TraceVerifier::MaxLine;
    // Padding with cap minus the record's own length makes the line exactly cap bytes; the newline
    // is not counted.
    auto atCap = Opened(Start + std::string(cap - Start.size(), ' ') + "\n");
    EXPECT_EQ(atCap->Check(Start, message), Verdict::Same) << message;
    // One blank more is one byte over the cap, and Open refuses it because it reads the first
    // record.
    EXPECT_EQ(Refused(Start + std::string(cap - Start.size() + 1, ' ') + "\n"),
              path + ":1: a line longer than 1048576 bytes (1 MiB), so no trace record");
    // Three times the cap without any newline: the reader has to give up on length alone instead
    // of looking for the end of the line.
    EXPECT_EQ(Refused(std::string(3 * cap, 'x')),
              path + ":1: a line longer than 1048576 bytes (1 MiB), so no trace record")
        << "a line that never ends";
}

TEST_F(Verify, AReferenceThatCannotBeReadIsRefusedAtTheStart) {
    TraceVerifier v;
    std::string error;
    EXPECT_FALSE(v.Open(dir / "missing.jsonl", error));
    EXPECT_EQ(error, dir / "missing.jsonl" + ": cannot open the trace to verify against: No such file or directory");
    TraceVerifier onDirectory;
    EXPECT_FALSE(onDirectory.Open(dir.Path(), error));
    // A directory can be opened for reading but not read, so it fails one step later than a
    // missing file and has its own message.
    EXPECT_EQ(error, dir.Path() + ": cannot read the trace to verify against: Is a directory");
    // The first line is parsed during Open, so a wrong kind of file is refused before the game
    // starts.
    EXPECT_EQ(Refused("seed 9\n0 move 40000 200\n"), path + ":1: not a trace record") << "a script given by mistake";
}

TEST_F(Verify, AnEmptyReferenceOpensAndDiffersAtTheFirstRecord) {
    // No records is a valid reference, unlike a first line that cannot be parsed, so the failure
    // comes from the first Check and not from Open.
    auto v = Opened("");
    EXPECT_EQ(v->Check(Start, message), Verdict::Differs);
    EXPECT_EQ(message, "verify: record 1: event: expected end of trace, got start");
}

// An exit code of 0 after a scripted quit is accepted in place of the code a signal gave the
// recorded game, 128 plus the signal's number. The table also fixes where that exception ends.
TEST_F(Verify, AScriptedQuitAgreesWithTheCodeOfAnyCleanQuit) {
    struct Case {
        int Expected;
        int Code;
        bool QuitScripted;
        bool Same;
    };
    // The rows probe both ends of the accepted range: 128 + SIGHUP is 129 and 128 + 64 is 192,
    // while 128 and 193 lie just outside. Two equal codes agree without the exception, as in the
    // row with SIGTERM on both sides.
    const Case cases[] = {
        {0, 0, false, true},
        {0, 0, true, true},
        {128 + SIGTERM, 0, true, true},
        {128 + SIGINT, 0, true, true},
        {128 + SIGHUP, 0, true, true},
        {128 + SIGUSR1, 0, true, true},
        {128 + 64, 0, true, true},
        {128 + SIGTERM, 128 + SIGTERM, false, true},
        // Without a scripted quit this run did not end as the recorded one did.
        {128 + SIGTERM, 0, false, false},
        // A scripted quit ends with 0; any other code of this run is its own.
        {0, 128 + SIGTERM, true, false},
        {128 + SIGTERM, 3, true, false},
        // No quit ends with these, so the recorded game ended some other way.
        {1, 0, true, false},
        {2, 0, true, false},
        {128, 0, true, false},
        {128 + 65, 0, true, false},
        {203, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Expected) + " " + std::to_string(c.Code) + " " + std::to_string(c.QuitScripted));
        auto v = Opened(Start + "\n" + Exit(c.Expected) + "\n");
        EXPECT_EQ(v->Check(Start, message), Verdict::Same);
        // Cleared because an agreeing exit must leave no message, and the text of the previous
        // case would otherwise still be here.
        message.clear();
        EXPECT_EQ(v->CheckExit(c.Code, c.QuitScripted, message), c.Same ? Verdict::Same : Verdict::Differs);
        // The exit is the second record of this reference, and a mismatch is reported on its field
        // "code" like any other field.
        EXPECT_EQ(message, c.Same ? "" : "verify: record 2: code: expected " + std::to_string(c.Expected) +
                                             ", got " + std::to_string(c.Code));
    }
}

TEST_F(Verify, MessagesAreOneLineOfSaneLengthWhateverTheReferenceHolds) {
    // A value of most of a megabyte, with control bytes and terminal escapes in it.
    const std::string huge = "\"" + std::string(1000, '\x01') + "\x1b[2J" + std::string(900'000, 'z') + "\"";
    // The value is 901006 bytes with its quotes, which keeps the line below the 1048576 byte cap.
    // Open therefore accepts it, and shortening is left to the message.
    auto v = Opened(R"({"event":"start","adapter":)" + huge + "}\n");
    EXPECT_EQ(v->Check(R"({"event":"start","adapter":"vga"})", message), Verdict::Differs);
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_LT(message.size(), 400u) << message;
    // Each control byte appears as four visible characters, so a terminal showing the message does
    // not act on it.
    EXPECT_EQ(message.rfind("verify: record 1: adapter: expected \"\\x01\\x01", 0), 0u) << message;
    // The cut is marked by dots and the run's value still follows, so a huge expected value does
    // not push the other half out of the message.
    EXPECT_NE(message.find("..., got \"vga\""), std::string::npos) << message;

    // A carriage return inside a line does not end it, so the record is read whole. The field that
    // normally labels the message is hostile text here, and it has to be escaped and shortened as
    // well.
    auto frame = Opened(R"({"event":"frame","frame":")" + std::string(10'000, '\r') + "\"}\n");
    EXPECT_EQ(frame->Check(Frame1, message), Verdict::Differs);
    EXPECT_EQ(message.find('\r'), std::string::npos);
    EXPECT_LT(message.size(), 400u) << message;

    // Nothing exists at this path, so Open fails and has to quote the name. The newline in it must
    // come out as \x0a, and its thousand letters must be cut to fit the limit.
    const std::string oddPath = dir / std::string("line\nend-") + std::string(1000, 'p');
    TraceVerifier missing;
    std::string error;
    EXPECT_FALSE(missing.Open(oddPath, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("line\\x0aend-ppp"), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << error;
}

}  // namespace
