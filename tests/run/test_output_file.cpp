/*
 * Drives a file writer through open, write and commit, and checks what a reader of the directory
 * sees at each stage. Output gathers under a temporary name beside the target, and Commit puts it
 * under the final name in one step, so an older file stays readable until then. Abandon, or
 * destruction without a commit, drops the temporary. Device files are written directly instead.
 * Listings of a fresh temporary directory show whether a stray file is left, and failures come
 * back as false plus a message.
 */
#include "run/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using testsupport::ReadWholeFile;
using Names = std::vector<std::string>;

TEST(OutputFile, CommitPutsTheWholeFileUnderItsNameAndNothingElse) {
    testsupport::TempDir dir;
    const std::string path = dir / "trace.jsonl";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    const std::string big(200000, 'x');
    // Three sizes in a row: 6 bytes, none, then 200000. The empty write has to succeed and add
    // nothing, so the committed file is exactly the 200006 bytes compared below.
    EXPECT_TRUE(file.Write("first\n"));
    EXPECT_TRUE(file.Write(""));
    EXPECT_TRUE(file.Write(big));
    // Until the commit, the final name does not exist.
    const Names during = dir.Names();
    // Has to be an ASSERT, since the next lines index the first entry and an empty listing would
    // put that out of range.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_NE(during[0], "trace.jsonl");
    // A search backwards from position 0 can match nowhere but at the start, which makes this a
    // prefix test. What follows the prefix is left open, as it differs between temporaries.
    EXPECT_EQ(during[0].rfind("trace.jsonl.tmp.", 0), 0u) << during[0];

    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(dir.Names(), Names{"trace.jsonl"});
    EXPECT_EQ(ReadWholeFile(path), "first\n" + big);

    // Like any new file, it gets the permissions the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // With a umask of 022 this expects 0666 & ~022 = 0644. The 0777 mask drops the file type bits
    // that stat returns in the same field.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(OutputFile, AnOldFileStaysWholeUntilTheNewOneIsCommitted) {
    testsupport::TempDir dir;
    const std::string path = dir / "shot.png";
    {
        // The old file is made through the same class, and this writer is gone before the second
        // one opens the path.
        OutputFile first;
        std::string error;
        ASSERT_TRUE(first.Open(path, error)) << error;
        ASSERT_TRUE(first.Write("old"));
        ASSERT_TRUE(first.Commit(error)) << error;
    }
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    ASSERT_TRUE(file.Write("new contents"));
    // The new bytes are already written here but sit under the temporary name, so a reader of the
    // final path still gets the old ones.
    EXPECT_EQ(ReadWholeFile(path), "old");
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "new contents");
    EXPECT_EQ(dir.Names(), Names{"shot.png"});
}

TEST(OutputFile, WithoutCommitNothingIsLeftAndTheOldFileIsKept) {
    testsupport::TempDir dir;
    const std::string fresh = dir / "fresh.txt";
    const std::string kept = dir / "kept.txt";
    {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(kept, error));
        ASSERT_TRUE(file.Write("kept"));
        ASSERT_TRUE(file.Commit(error));
    }
    {
        // Two ways of giving up: a is still open when the scope ends, so its destructor has to
        // remove the temporary, while b is abandoned explicitly.
        OutputFile a, b;
        std::string error;
        ASSERT_TRUE(a.Open(fresh, error)) << error;
        ASSERT_TRUE(a.Write("half a recor"));
        ASSERT_TRUE(b.Open(kept, error)) << error;
        ASSERT_TRUE(b.Write("replacement"));
        b.Abandon();
        EXPECT_FALSE(b.IsOpen());
        // Committing after Abandon is an error rather than a silent success, and the message still
        // names the path that was opened.
        EXPECT_FALSE(b.Commit(error));
        EXPECT_EQ(error, kept + ": not open for writing");
    }
    // Checked after the inner scope, because the temporary of a exists until its destructor runs.
    EXPECT_EQ(dir.Names(), Names{"kept.txt"});
    EXPECT_EQ(ReadWholeFile(kept), "kept");
}

TEST(OutputFile, TwoFilesForOneNameDoNotShareATemporary) {
    testsupport::TempDir dir;
    const std::string path = dir / "out.txt";
    OutputFile a, b;
    std::string error;
    ASSERT_TRUE(a.Open(path, error)) << error;
    // Both are open before either commits. A shared temporary would mix the two texts, or leave
    // the second commit with nothing to rename.
    ASSERT_TRUE(b.Open(path, error)) << error;
    ASSERT_TRUE(a.Write("from a"));
    ASSERT_TRUE(b.Write("from b"));
    ASSERT_TRUE(a.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "from a");
    ASSERT_TRUE(b.Commit(error)) << error;
    // The last commit wins: b replaces the file that a put there moments before.
    EXPECT_EQ(ReadWholeFile(path), "from b");
    EXPECT_EQ(dir.Names(), Names{"out.txt"});
}

TEST(OutputFile, OpenFailsClearlyAndCreatesNothing) {
    testsupport::TempDir dir;
    struct Case {
        std::string Path;
        std::string Error;
    };
    // A trailing slash is kept in the message, so the user sees the path as given. The empty name
    // has a message of its own, as there is no path to put in front.
    const Case cases[] = {
        {dir / "no/such/dir/out.txt", dir / "no/such/dir/out.txt" + ": cannot create: No such file or directory"},
        {dir.Path(), dir.Path() + ": is a directory"},
        {dir.Path() + "/", dir.Path() + "/: is a directory"},
        {"", "an empty file name cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        OutputFile file;
        std::string error;
        EXPECT_FALSE(file.Open(c.Path, error));
        EXPECT_EQ(error, c.Error);
        EXPECT_FALSE(file.IsOpen());
        // A write after a failed Open has to report failure, so a caller who missed the first
        // error does not lose output unnoticed.
        EXPECT_FALSE(file.Write("x"));
    }
    EXPECT_TRUE(dir.Names().empty());
}

TEST(OutputFile, OpenFailsInADirectoryThatCannotBeWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    testsupport::TempDir dir;
    // Mode 0555 takes away write permission on the directory, which is what creating an entry in
    // it needs.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(dir / "out.txt", error));
    EXPECT_EQ(error, dir / "out.txt" + ": cannot create: Permission denied");
    ::chmod(dir.Path().c_str(), 0755);
}

TEST(OutputFile, DevicesAreWrittenInPlaceAndAFullDiskIsReported) {
    std::string error;
    {
        OutputFile file;
        // Committing by rename would put a regular file where the device was. The stat below
        // checks that the path is still a character device.
        ASSERT_TRUE(file.Open("/dev/null", error)) << error;
        EXPECT_TRUE(file.Write("discarded"));
        EXPECT_TRUE(file.Commit(error)) << error;
    }
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null was replaced";

    OutputFile full;
    ASSERT_TRUE(full.Open("/dev/full", error)) << error;
    // The result is not checked, because the point at which the error surfaces depends on
    // buffering. What is fixed is that Commit returns false with the reason.
    full.Write("buffered, so the failure shows at the latest on commit");
    EXPECT_FALSE(full.Commit(error));
    EXPECT_EQ(error, "/dev/full: cannot write: No space left on device");
}

}  // namespace
}  // namespace run
