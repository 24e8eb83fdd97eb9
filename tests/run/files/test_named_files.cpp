// SPDX-License-Identifier: MIT
#include "run/files/named_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

// The second value is the argument as messages quote it and the third is the path that is
// compared. They differ only for a shot.
NamedFile In(const std::string& option, const std::string& path) {
    return {option, path, path, FileUse::Input};
}

NamedFile Out(const std::string& option, const std::string& path) {
    return {option, path, path, FileUse::Output};
}

// Shot(1, "o.png") is quoted as "1:o.png" but compared as "o.png", so two shots of different
// frames can still clash over one file.
NamedFile Shot(int frame, const std::string& path) {
    return {"--shot", std::to_string(frame) + ":" + path, path, FileUse::Output};
}

// A recording has a use of its own because it takes up two names: Rec(o) clashes with an output to
// o and also with one to o.part, where it grows.
NamedFile Rec(const std::string& path) {
    return {"--record", path, path, FileUse::Recording};
}

TEST(NamedFiles, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
    testsupport::TempDir dir;
    const std::string script = dir / "s.txt";
    const std::string verify = dir / "v.jsonl";
    testsupport::WriteFile(script, "0 move 1 1\n");
    testsupport::WriteFile(verify, "{}\n");
    testsupport::WriteFile(dir / "cut.txt.part", "# vrtulnik recording\n");
    ASSERT_EQ(::symlink("s.txt", (dir / "to-script").c_str()), 0);
    // The target does not exist, so the clash through this link cannot be found by comparing the
    // inodes of existing files; the link has to be followed by name.
    ASSERT_EQ(::symlink("later.png", (dir / "to-later").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    // The pipe has no path of its own. Its write end is reached as /dev/fd/N and as
    // /proc/self/fd/N, and both must be known for the same descriptor.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string pipeFd = std::to_string(ends[1]);
    const std::string o = dir / "o";
    struct Case {
        std::string Name;
        std::vector<NamedFile> Files;
        std::string Error;  // empty: no two are the same file
    };
    // An input is named first in the message whatever the order of the list: the trace given
    // before --verify is still reported after it. Two outputs are named in the order given.
    // /dev/null may be shared by any number of outputs, since nothing written there can overwrite
    // anything.
    const std::vector<Case> cases = {
        {"the script as the trace", {In("--script", script), Out("--trace", script)},
         "--script " + script + " and --trace " + script + " are the same file"},
        {"the script through a link", {In("--script", script), Out("--trace", dir / "to-script")},
         "--script " + script + " and --trace " + dir / "to-script" + " are the same file"},
        {"the trace verified against itself", {Out("--trace", verify), In("--verify", verify)},
         "--verify " + verify + " and --trace " + verify + " are the same file"},
        {"trace and recording, neither there yet", {Out("--trace", o), Rec(o)},
         "--trace " + o + " and --record " + o + " are the same file"},
        {"a shot and the screenshot, spelt differently",
         {Shot(1, dir / "o.png"), Out("--screenshot", dir / "sub/../o.png")},
         "--shot 1:" + dir / "o.png" + " and --screenshot " + dir / "sub/../o.png" + " are the same file"},
        {"two shots", {Shot(1, dir / "o.png"), Shot(2, dir / "o.png")},
         "--shot 1:" + dir / "o.png" + " and --shot 2:" + dir / "o.png" + " are the same file"},
        {"a dangling link and its target", {Out("--trace", dir / "to-later"), Shot(3, dir / "later.png")},
         "--trace " + dir / "to-later" + " and --shot 3:" + dir / "later.png" + " are the same file"},
        {"the trace where the recording grows", {Out("--trace", o + ".part"), Rec(o)},
         "--trace " + o + ".part and --record " + o + " are the same file"},
        {"a cut recording replayed into its own part file",
         {In("--script", dir / "cut.txt.part"), Rec(dir / "cut.txt")},
         "--script " + dir / "cut.txt.part" + " and --record " + dir / "cut.txt" + " are the same file"},
        {"one pipe under two names", {Out("--trace", "/dev/fd/" + pipeFd), Rec("/proc/self/fd/" + pipeFd)},
         "--trace /dev/fd/" + pipeFd + " and --record /proc/self/fd/" + pipeFd + " are the same file"},
        {"every output into /dev/null",
         {In("--script", script), Out("--trace", "/dev/null"), Rec("/dev/null"), Out("--screenshot", "/dev/null"),
          Shot(1, "/dev/null"), Shot(2, "/dev/null")},
         ""},
        {"all different", {In("--script", script), Out("--trace", o), Rec(dir / "r.txt"), Shot(1, dir / "o.png")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        // The result and the message go together: true leaves the error empty, and false comes
        // with the exact text.
        EXPECT_EQ(CheckNamedFiles(c.Files, error), c.Error.empty());
        EXPECT_EQ(error, c.Error);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    // Nothing was made on the way.
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"cut.txt.part", "s.txt", "sub", "to-later", "to-script", "v.jsonl"}));
}

TEST(NamedFiles, AnOutputThatCannotBeWrittenIsNamed) {
    testsupport::TempDir dir;
    const std::string missing = dir / "none/t.jsonl";
    std::string error;
    // The bad path stands between two that could be written. Only it is named, and the empty
    // directory below shows that trying the good ones left no files behind.
    EXPECT_FALSE(
        CheckNamedFiles({Out("--trace", dir / "ok"), Out("--screenshot", missing), Shot(1, dir / "s.png")}, error));
    EXPECT_EQ(error, missing + ": cannot create: No such file or directory");
    EXPECT_TRUE(dir.Names().empty());
}

TEST(NamedFiles, KnowsWhenAnOutputIsTheStandardOutput) {
    // The access mode is a field of several bits, and O_RDONLY is 0 on Linux, so it cannot be
    // tested as a flag: the mask has to come first.
    if ((::fcntl(1, F_GETFL) & O_ACCMODE) == O_RDONLY) GTEST_SKIP() << "standard output is not open for writing";
    EXPECT_TRUE(WritesToStandardOutput({In("--script", "/dev/stdout"), Out("--trace", "/dev/stdout")}));
    EXPECT_TRUE(WritesToStandardOutput({Rec("/proc/self/fd/1")}));
    // Only what is written counts. The script naming /dev/stdout is an input, and standard error
    // is another descriptor, so neither makes this true.
    EXPECT_FALSE(WritesToStandardOutput({In("--script", "/dev/stdout"), Out("--trace", "/dev/stderr")}));
    EXPECT_FALSE(WritesToStandardOutput({Out("--trace", "t.jsonl")}));
}

}  // namespace
}  // namespace run
