/*
 * Tests a splitter for JSON objects and a verifier that compares a run's trace with an expected
 * one, record by record. Load reads the expected file first, Check takes the run's records in
 * order, and CheckEnd tells whether expected records remain. The first difference is reported as
 * one line naming the frame or record and the field.
 */
#include <gtest/gtest.h>

#include "run/json_fields.hpp"
#include "run/trace_verify.hpp"
#include "support/run_program.hpp"

namespace {

TEST(JsonFields, SplitsTopLevelFieldsKeepingRawValues) {
    std::vector<run::JsonField> f;
    // The commas inside the nested array, and the comma and brace inside the string, must not end
    // a field. Values keep their quotes, so text and numbers stay distinguishable.
    ASSERT_TRUE(run::SplitJsonObject(R"({"event":"frame","n":-3,"L":[[1,2,0],[3,4,1]],"s":"a,}b"})", f));
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].Key, "event");
    EXPECT_EQ(f[0].Value, "\"frame\"");
    EXPECT_EQ(f[1].Value, "-3");
    EXPECT_EQ(f[2].Value, "[[1,2,0],[3,4,1]]");
    EXPECT_EQ(f[3].Value, "\"a,}b\"");
    // In order: nothing, no object, an unclosed object, mismatched brackets, a missing value, text
    // after the end, and an unquoted key.
    for (const char* bad : {"", "[1]", "{\"a\":1", "{\"a\":[1}", "{\"a\":}", "{\"a\":1}x", "{a:1}"})
        EXPECT_FALSE(run::SplitJsonObject(bad, f)) << bad;
}

class Verify : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The path stays in
    // the fixture for TearDown to delete and for tests that load the file again.
    void Load(const std::string& text) {
        path = testsupport::TempPath("expected.jsonl");
        testsupport::WriteFile(path, text);
        std::string error;
        ASSERT_TRUE(verifier.Load(path, error)) << error;
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
    run::TraceVerifier verifier;
};

TEST_F(Verify, NamesTheFrameAndTheFirstFieldThatDiffers) {
    Load("{\"event\":\"start\",\"seed\":1}\n{\"event\":\"frame\",\"frame\":1,\"a\":1,\"b\":2}\n");
    std::string message;
    EXPECT_TRUE(verifier.Check("{\"event\":\"start\",\"seed\":1}", message));
    EXPECT_FALSE(verifier.Check("{\"event\":\"frame\",\"frame\":1,\"a\":1,\"b\":5}", message));
    EXPECT_EQ(message, "verify: frame 1: b: expected 2, got 5");
    EXPECT_TRUE(verifier.Failed());
}

TEST_F(Verify, RecordsThatAreNotFramesAndTracesOfOtherLengths) {
    Load("{\"event\":\"start\",\"seed\":1}\n{\"event\":\"exit\",\"code\":0}\n");
    std::string message;
    EXPECT_FALSE(verifier.Check("{\"event\":\"start\",\"seed\":2}", message));
    // A record without a frame number is named by its position, counted from 1.
    EXPECT_EQ(message, "verify: record 1: seed: expected 1, got 2");

    // A new verifier on the same file, because the one in the fixture has already met its first
    // difference.
    run::TraceVerifier shortRun;
    std::string error;
    ASSERT_TRUE(shortRun.Load(path, error));
    EXPECT_TRUE(shortRun.Check("{\"event\":\"start\",\"seed\":1}", message));
    // One of the two expected records was matched, so the end comes too early at record 2.
    EXPECT_FALSE(shortRun.CheckEnd(message));
    EXPECT_EQ(message, "verify: record 2: event: expected exit, got end of trace");

    run::TraceVerifier longRun;
    ASSERT_TRUE(longRun.Load(path, error));
    longRun.Check("{\"event\":\"start\",\"seed\":1}", message);
    EXPECT_FALSE(longRun.Check("{\"event\":\"frame\",\"frame\":1}", message));
    // The expected record has no frame number, so the label comes from the record the run
    // produced.
    EXPECT_EQ(message, "verify: frame 1: event: expected \"exit\", got \"frame\"");
}

TEST_F(Verify, AnUnreadableTraceIsAnError) {
    // Replaces the fixture's path, so TearDown removes this file too.
    path = testsupport::TempPath("broken.jsonl");
    testsupport::WriteFile(path, "{\"event\":\"start\"}\nnot json\n");
    run::TraceVerifier other;
    std::string error;
    EXPECT_FALSE(other.Load(path, error));
    // Load itself rejects the bad second line, before any record is checked.
    EXPECT_EQ(error, path + ":2: not a trace record");
    EXPECT_FALSE(other.Load(path + ".missing", error));
}

}  // namespace
