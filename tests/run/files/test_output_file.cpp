// SPDX-License-Identifier: MIT
#include "run/files/output_file.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteFile;
using Names = std::vector<std::string>;

// The mask can only be read by setting another, so it is 0 for a moment and then put back. A file
// made by another thread between the two calls would be created without the mask.
mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Follows links, so for a link this describes the target. If stat fails, the test is marked as
// failed but goes on with a zeroed structure.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// lstat looks at the link itself, where stat would describe what it points to. A name that is not
// there gives false.
bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Uses lstat, so a dangling link counts as existing: the question is whether the name is taken,
// not whether it leads anywhere.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// While it lives, every temporary gets a name, as on a file system without unnamed files.
class NamedTemporaries {
public:
    // The destructor switches the setting off rather than restoring an earlier value, so two of
    // these must not overlap: the first to end would end it for both.
    NamedTemporaries() { sys::NameTemporariesAlways(true); }
    // A copy would switch the setting off in its own destructor while the original still lives.
    NamedTemporaries(const NamedTemporaries&) = delete;
    NamedTemporaries& operator=(const NamedTemporaries&) = delete;
    ~NamedTemporaries() { sys::NameTemporariesAlways(false); }
};

// The start of this process's temporaries' names: ".vrtulnik-PID-".
std::string OwnPrefix() {
    return ".vrtulnik-" + std::to_string(::getpid()) + "-";
}

// Reads up to the end or the first error. On a non-blocking pipe, no data yet is an error too, so
// this returns what is there and does not wait.
std::string ReadDescriptor(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

TEST(OutputFile, CommitPutsTheWholeFileUnderItsNameAndNothingElse) {
    testsupport::TempDir dir;
    const std::string path = dir / "trace.jsonl";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a named temporary" : "an unnamed temporary");
        // An optional lets the guard exist in one pass only and still last to the end of that
        // pass, past the commit.
        std::optional<NamedTemporaries> names;
        if (named) names.emplace();
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path, error)) << error;
        const std::string big(200000, 'x');
        EXPECT_TRUE(file.Write("first\n"));
        // An empty write succeeds and adds nothing: the contents expected below are just the first
        // line and the large block.
        EXPECT_TRUE(file.Write(""));
        EXPECT_TRUE(file.Write(big));
        // Until the commit, the final name does not exist. The file has no name at all, so that a crash leaves
        // nothing; where it must have one, it is hidden, of a fixed length for its owner, and names its owner.
        const Names during = dir.Names();
        if (named) {
            ASSERT_EQ(during.size(), 1u);
            EXPECT_EQ(during[0].rfind(OwnPrefix(), 0), 0u) << during[0];
            // Two forms of name are accepted, 39 or 8 characters after the prefix. For process
            // 1234 the prefix has 15 characters, so the whole name has 54 or 23.
            EXPECT_TRUE(during[0].size() == OwnPrefix().size() + 32 + 7 || during[0].size() == OwnPrefix().size() + 8)
                << during[0];
        } else {
            EXPECT_EQ(during, Names{});
        }

        ASSERT_TRUE(file.Commit(error)) << error;
        // A commit also closes the object, which may then be opened again.
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(dir.Names(), Names{"trace.jsonl"});
        EXPECT_EQ(ReadWholeFile(path), "first\n" + big);
        // The second pass must start in an empty directory, since it counts the names it finds
        // there while the file is open.
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    ASSERT_TRUE(file.Write("first\n"));
    ASSERT_TRUE(file.Commit(error)) << error;

    // Like any new file, it gets the permissions the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // With a umask of 022 this is 0644. A temporary created with a private mode must therefore be
    // opened up before or at the commit.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(OutputFile, AnOldFileStaysWholeUntilTheNewOneIsCommitted) {
    testsupport::TempDir dir;
    const std::string path = dir / "shot.png";
    {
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
    // The new text has already been accepted by Write, yet a reader of the name still gets the old
    // file whole.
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
        // The two files end in different ways: a is simply destroyed while open, b is abandoned by
        // a call. Both must drop what was written, whether or not a file of that name exists.
        OutputFile a, b;
        std::string error;
        ASSERT_TRUE(a.Open(fresh, error)) << error;
        ASSERT_TRUE(a.Write("half a recor"));
        ASSERT_TRUE(b.Open(kept, error)) << error;
        ASSERT_TRUE(b.Write("replacement"));
        b.Abandon();
        EXPECT_FALSE(b.IsOpen());
        // After Abandon there is nothing to commit, so this must fail rather than report success
        // for a file that was not replaced. The message still knows the path.
        EXPECT_FALSE(b.Commit(error));
        EXPECT_EQ(error, kept + ": not open for writing");
    }
    EXPECT_EQ(dir.Names(), Names{"kept.txt"});
    EXPECT_EQ(ReadWholeFile(kept), "kept");
}

TEST(OutputFile, TwoFilesForOneNameDoNotShareATemporary) {
    testsupport::TempDir dir;
    const std::string path = dir / "out.txt";
    // Both are open on one path at the same time. If they shared a temporary, the first commit
    // would take it from under the second, or mix their texts.
    OutputFile a, b;
    std::string error;
    ASSERT_TRUE(a.Open(path, error)) << error;
    ASSERT_TRUE(b.Open(path, error)) << error;
    ASSERT_TRUE(a.Write("from a"));
    ASSERT_TRUE(b.Write("from b"));
    ASSERT_TRUE(a.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "from a");
    // The last commit wins and replaces the whole file, not a part of it.
    ASSERT_TRUE(b.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "from b");
    EXPECT_EQ(dir.Names(), Names{"out.txt"});
}

TEST(OutputFile, OpenFailsClearlyAndCreatesNothing) {
    testsupport::TempDir dir;
    struct Case {
        std::string Path;
        std::string Error;
    };
    // Messages quote the path as it was given, trailing slash included. The empty path has nothing
    // to quote and so gets a sentence of its own.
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
        // A file that failed to open refuses writes by returning false, so a caller that goes on
        // anyway loses nothing silently.
        EXPECT_FALSE(file.Write("x"));
    }
    EXPECT_TRUE(dir.Names().empty());
}

TEST(OutputFile, OpenFailsInADirectoryThatCannotBeWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    testsupport::TempDir dir;
    // Creating a file needs write permission on its directory, so Open must report this at once
    // and not leave it for the commit to find.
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
        ASSERT_TRUE(file.Open("/dev/null", error)) << error;
        EXPECT_TRUE(file.Write("discarded"));
        EXPECT_TRUE(file.Commit(error)) << error;
    }
    // Replacing the name by a rename, as for an ordinary file, would leave a regular file where
    // the device was. That it is still a character device shows it was written in place.
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null was replaced";

    OutputFile full;
    ASSERT_TRUE(full.Open("/dev/full", error)) << error;
    // The result is not checked, because it depends on whether the text has left the buffer by
    // now. Only the commit has to report the failure.
    full.Write("buffered, so the failure shows at the latest on commit");
    EXPECT_FALSE(full.Commit(error));
    EXPECT_EQ(error, "/dev/full: cannot write: No space left on device");
}

TEST(OutputFile, ALinkStaysALinkAndItsTargetIsWrittenWithItsMode) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
    const std::string target = dir / "real/target";
    WriteFile(target, "old");
    // 0640 is not what a new file gets under the common umask of 022, which is 0644, so a mode
    // that was not carried over shows.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real/target", (dir / "one").c_str()), 0);
    // This one leads through the first link, so finding the target takes two steps. The relative
    // links are resolved from the directory that holds them, not from the current one.
    ASSERT_EQ(::symlink("one", (dir / "two").c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), (dir / "absolute").c_str()), 0);
    for (const std::string name : {"one", "two", "absolute"}) {
        SCOPED_TRACE(name);
        OutputFile file;
        std::string error;
        // Unnamed, nothing stands beside the target until the commit.
        ASSERT_TRUE(file.Open(dir / name, error)) << error;
        ASSERT_TRUE(file.Write("unnamed through " + name));
        // One entry is the target itself. A second would be a temporary that has a name although
        // none was asked for.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1);
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_EQ(ReadWholeFile(target), "unnamed through " + name);
        EXPECT_EQ(StatOf(target).st_mode & 0777, 0640u);
        // Ends with each pass, so the next link is again tried without a name first. From here on,
        // the second half of the pass repeats the write with a named temporary.
        const NamedTemporaries names;
        ASSERT_TRUE(file.Open(dir / name, error)) << error;
        ASSERT_TRUE(file.Write("through " + name));
        // The temporary stands beside the target, already with the target's mode.
        std::vector<std::string> beside;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "real"))
            beside.push_back(entry.path().filename());
        ASSERT_EQ(beside.size(), 2u);
        // A directory is listed in no fixed order, so the temporary is found as the entry that is
        // not the target.
        const std::string temporary = beside[0] == "target" ? beside[1] : beside[0];
        EXPECT_EQ(StatOf(dir / "real/" + temporary).st_mode & 0777, 0640u);
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_TRUE(IsLink(dir / name));
        EXPECT_EQ(ReadWholeFile(target), "through " + name);
        EXPECT_EQ(StatOf(target).st_mode & 0777, 0640u);
    }
    // The links' own directory holds no leftovers either: a temporary made there could not be
    // renamed onto a target on another file system.
    EXPECT_EQ(dir.Names(), (Names{"absolute", "one", "real", "two"}));
}

TEST(OutputFile, ADanglingLinkMakesItsTargetWhereItPoints) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("real/new.txt", (dir / "link").c_str()), 0);
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir / "link", error)) << error;
    ASSERT_TRUE(file.Write("made"));
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(IsLink(dir / "link"));
    EXPECT_EQ(ReadWholeFile(dir / "real/new.txt"), "made");
    // There is no old file whose mode could be kept, so the usual one applies: 0666 less the
    // umask, or 0644 with 022.
    EXPECT_EQ(StatOf(dir / "real/new.txt").st_mode & 0777, 0666 & ~Umask());
    EXPECT_EQ(dir.Names(), (Names{"link", "real"}));
}

TEST(OutputFile, LinksThatLeadNowhereWritableAreRefused) {
    testsupport::TempDir dir;
    ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Path().c_str(), (dir / "to-folder").c_str()), 0);
    // Unlike a link whose target alone is absent, this one points into a directory that does not
    // exist, so the file cannot be made.
    ASSERT_EQ(::symlink("gone/x", (dir / "into-nothing").c_str()), 0);
    struct Case {
        std::string Path;
        std::string Error;
    };
    const Case cases[] = {
        {dir / "loop-a", dir / "loop-a: cannot write: Too many levels of symbolic links"},
        {dir / "to-folder", dir / "to-folder: is a directory"},
        {dir / "into-nothing", dir / "into-nothing: cannot create: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        OutputFile file;
        std::string error;
        EXPECT_FALSE(file.Open(c.Path, error));
        EXPECT_EQ(error, c.Error);
        // Cleared so that the text left by Open cannot pass for one from CanWrite.
        error.clear();
        // CanWrite has to agree with Open in both the verdict and the words, so that a check made
        // beforehand tells the user the same as the attempt would.
        EXPECT_FALSE(CanWrite(c.Path, error));
        EXPECT_EQ(error, c.Error);
    }
    EXPECT_EQ(dir.Names(), (Names{"into-nothing", "loop-a", "loop-b", "to-folder"}));
}

TEST(OutputFile, TheLongestNameStillHasATemporary) {
    testsupport::TempDir dir;
    // 255 bytes is the longest file name on common Linux file systems. Adding even one character
    // to such a name would fail, and at 250 a suffix of six would, so the temporary's name cannot
    // be the final name with something added.
    for (const std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        OutputFile file;
        std::string error;
        // The check comes first and must leave nothing that hinders the real opening after it.
        ASSERT_TRUE(CanWrite(dir / name, error)) << error;
        ASSERT_TRUE(file.Open(dir / name, error)) << error;
        ASSERT_TRUE(file.Write("long"));
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_EQ(ReadWholeFile(dir / name), "long");
        ASSERT_EQ(::unlink((dir / name).c_str()), 0);
        EXPECT_TRUE(dir.Names().empty());
    }
}

TEST(OutputFile, AFileThatMayNotBeWrittenIsRefusedAndKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    testsupport::TempDir dir;
    const std::string kept = dir / "kept.txt";
    WriteFile(kept, "mine");
    // The directory can still be written, so a rename over the file would succeed despite its
    // mode. The refusal has to come from looking at the file itself.
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(kept, error));
    EXPECT_EQ(error, kept + ": cannot write: Permission denied");
    error.clear();
    EXPECT_FALSE(CanWrite(kept, error));
    EXPECT_EQ(error, kept + ": cannot write: Permission denied");
    EXPECT_EQ(ReadWholeFile(kept), "mine");
    EXPECT_EQ(dir.Names(), Names{"kept.txt"});
}

TEST(OutputFile, TheSuperuserKeepsAnotherUsersOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    testsupport::TempDir dir;
    const std::string theirs = dir / "theirs.txt";
    WriteFile(theirs, "old");
    // A replacement made by the superuser would belong to the superuser, so the owner and group
    // must be copied from the old file along with the mode.
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    // An unusual mode, closed to the group but readable by others, which no default would give by
    // chance.
    ASSERT_EQ(::chmod(theirs.c_str(), 0604), 0);
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(theirs, error)) << error;
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit(error)) << error;
    const struct stat info = StatOf(theirs);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_EQ(ReadWholeFile(theirs), "new");
}

TEST(OutputFile, APipeIsWrittenInPlaceAndNotOpenedToBeTried) {
    testsupport::TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // No reader yet: opening the pipe would wait for one, so trying it must not open it.
    EXPECT_TRUE(CanWrite(fifo, error)) << error;
    // With O_NONBLOCK the read end opens without waiting for a writer. Once it is open, opening
    // the pipe for writing no longer waits either, so one thread can hold both ends.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputFile file;
    ASSERT_TRUE(file.Open(fifo, error)) << error;
    ASSERT_TRUE(file.Write("through the pipe"));
    ASSERT_TRUE(file.Commit(error)) << error;
    // The 16 bytes fit in the pipe's buffer, so nothing had to be read while the file was being
    // written.
    EXPECT_EQ(ReadDescriptor(reader), "through the pipe");
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    EXPECT_EQ(dir.Names(), Names{"fifo"});
}

TEST(OutputFile, ADescriptorsNameWritesThroughTheDescriptorAtItsOffset) {
    testsupport::TempDir dir;
    const std::string shared = dir / "shared";
    const int fd = ::open(shared.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // This leaves the descriptor's offset at 7, where the output must go on. On Linux, opening
    // /dev/fd/N for a regular file anew starts at offset 0 and would write over these bytes.
    ASSERT_EQ(::write(fd, "before\n", 7), 7);
    // Kept for comparison at the end: a file replaced by a rename would have another inode even if
    // its text were right.
    const ino_t inode = StatOf(shared).st_ino;
    const std::string n = std::to_string(fd);
    // Three spellings of the same descriptor, the last with this process's own number instead of
    // "self".
    const std::string names[] = {"/dev/fd/" + n, "/proc/self/fd/" + n,
                                 "/proc/" + std::to_string(::getpid()) + "/fd/" + n};
    std::string expected = "before\n";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        OutputTarget target;
        std::string error;
        ASSERT_TRUE(ResolveOutput(name, target, error)) << error;
        // The name must resolve to the very number that is open here, not to the path of the file
        // behind it.
        EXPECT_EQ(target.Descriptor, fd);
        OutputFile file;
        ASSERT_TRUE(file.Open(name, error)) << error;
        ASSERT_TRUE(file.Write(name + "\n"));
        ASSERT_TRUE(file.Commit(error)) << error;
        // Each output follows the one before it, so the text expected grows with every name. A
        // commit that closed the descriptor would break the next pass.
        expected += name + "\n";
    }
    // The descriptor is still open, and what it writes next follows the output: one offset for both.
    ASSERT_EQ(::write(fd, "after\n", 6), 6);
    ::close(fd);
    EXPECT_EQ(ReadWholeFile(shared), expected + "after\n");
    EXPECT_EQ(StatOf(shared).st_ino, inode) << "the file was replaced, not written";
    EXPECT_EQ(dir.Names(), Names{"shared"});

    // A descriptor open only for reading, or not open at all, cannot be written.
    const int readOnly = ::open(shared.c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    // dup gives a number that was free, and closing it at once leaves a number that is known not
    // to be open.
    const int closed = ::dup(readOnly);
    ::close(closed);
    // The two cases fail alike: a descriptor open only for reading gives the same error on writing
    // as one that is not open.
    for (const int bad : {readOnly, closed}) {
        const std::string name = "/dev/fd/" + std::to_string(bad);
        SCOPED_TRACE(name);
        std::string error;
        OutputFile file;
        EXPECT_FALSE(file.Open(name, error));
        EXPECT_EQ(error, name + ": cannot write: Bad file descriptor");
        error.clear();
        EXPECT_FALSE(CanWrite(name, error));
        EXPECT_EQ(error, name + ": cannot write: Bad file descriptor");
    }
    ::close(readOnly);
    // The refused attempts must not have cut or changed the file, which the read-only descriptor
    // also refers to.
    EXPECT_EQ(ReadWholeFile(shared), expected + "after\n");
}

TEST(OutputFile, TheStandardNamesAreTheirDescriptors) {
    const std::pair<std::string, int> names[] = {{"/dev/stdout", 1}, {"/dev/stderr", 2}};
    for (const auto& [name, fd] : names) {
        SCOPED_TRACE(name);
        // A test run may have its standard streams redirected. One open only for reading would
        // rightly be refused, so it is passed over.
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) continue;
        OutputTarget target;
        std::string error;
        ASSERT_TRUE(ResolveOutput(name, target, error)) << error;
        EXPECT_EQ(target.Descriptor, fd);
        EXPECT_TRUE(target.InPlace);
        // A standard stream is known by its descriptor alone, so there is no path to create,
        // rename or compare.
        EXPECT_TRUE(target.File.empty());
    }
}

TEST(OutputFile, AFailedWriteRemovesItsTemporaryAtOnce) {
    testsupport::TempDir dir;
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // The signal would end the test; ignored, the write fails with EFBIG, as on a disk that fills up.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // privileges.
    struct rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Sixteen times the limit of 4096 bytes, so the write is sure to run into it.
    const std::string big(65536, 'x');
    // Named, so that there is a temporary to see go.
    const NamedTemporaries names;
    for (const Arrival arrival : {Arrival::WhenWhole, Arrival::AsItGoes}) {
        SCOPED_TRACE(arrival == Arrival::WhenWhole ? "when whole" : "as it goes");
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(dir / "out", error, arrival)) << error;
        ASSERT_TRUE(file.Write("fits\n"));
        // The five bytes are pushed out first, so the later failure meets a temporary that already
        // holds data, and must remove it all the same.
        ASSERT_TRUE(file.Flush());
        EXPECT_EQ(dir.Names().size(), 1u);
        // The failure shows in this very call and does not wait for a flush or the commit, since
        // this much text goes past the limit.
        EXPECT_FALSE(file.Write(big));
        // Gone before the end, so that its blocks are free for the other outputs.
        EXPECT_TRUE(dir.Names().empty());
        // A failure is final: later calls fail as well, though this text alone would fit, because
        // a file with a gap in it must not be committed.
        EXPECT_FALSE(file.Write("more"));
        EXPECT_FALSE(file.Flush());
        EXPECT_EQ(file.Failure(), dir / "out: cannot write: File too large");
        EXPECT_FALSE(file.Commit(error));
        // The commit repeats the first cause, not the less useful fact that the file is no longer
        // open.
        EXPECT_EQ(error, dir / "out: cannot write: File too large");
        EXPECT_TRUE(dir.Names().empty());
    }
    // The limit is put back before the signal's handler, so no write can raise SIGXFSZ while its
    // default action is in force again.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);
}

TEST(OutputFile, AsItGoesTheFileIsNamePartUntilTheCommit) {
    testsupport::TempDir dir;
    const std::string path = dir / "game.txt";
    WriteFile(path, "previous");
    WriteFile(path + ".part", "stale, from a run that died");
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error, Arrival::AsItGoes)) << error;
    // The new part file starts empty: nothing of the stale one is carried over or added to.
    EXPECT_EQ(ReadWholeFile(path + ".part"), "");
    ASSERT_TRUE(file.Write("first\n"));
    // Text may wait in the buffer until a flush, so only from here on can another reader count on
    // seeing it in the part file.
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadWholeFile(path + ".part"), "first\n");
    EXPECT_EQ(ReadWholeFile(path), "previous");
    // The part file of the run that died is kept aside, never written over.
    EXPECT_EQ(file.KeptAside(), path + ".part.1");
    EXPECT_EQ(ReadWholeFile(path + ".part.1"), "stale, from a run that died");
    EXPECT_EQ(dir.Names(), (Names{"game.txt", "game.txt.part", "game.txt.part.1"}));
    ASSERT_TRUE(file.Write("second\n"));
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "first\nsecond\n");
    // The commit takes away its own part file by giving it the final name, but leaves the one kept
    // aside, which is the user's to deal with.
    EXPECT_EQ(dir.Names(), (Names{"game.txt", "game.txt.part.1"}));
    ::unlink((path + ".part.1").c_str());

    // Through a link, the part file grows beside the target, and the link stays.
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("real/rec.txt", (dir / "link").c_str()), 0);
    ASSERT_TRUE(file.Open(dir / "link", error, Arrival::AsItGoes)) << error;
    ASSERT_TRUE(file.Write("linked"));
    ASSERT_TRUE(file.Flush());
    // The part name is made from the target's name, rec.txt, and not from the link's. Both are
    // then in one directory, so the commit can rename one to the other.
    EXPECT_EQ(ReadWholeFile(dir / "real/rec.txt.part"), "linked");
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(IsLink(dir / "link"));
    EXPECT_EQ(ReadWholeFile(dir / "real/rec.txt"), "linked");
    EXPECT_FALSE(Exists(dir / "real/rec.txt.part"));

    // Abandoned, nothing is left; a device has no part file at all.
    ASSERT_TRUE(file.Open(dir / "dropped.txt", error, Arrival::AsItGoes)) << error;
    // There was no stale part file this time. The name reported for an earlier opening of the same
    // object must not linger.
    EXPECT_EQ(file.KeptAside(), "");
    file.Abandon();
    ASSERT_TRUE(file.Open("/dev/null", error, Arrival::AsItGoes)) << error;
    // A device is written in place even when asked for as it goes.
    EXPECT_FALSE(Exists("/dev/null.part"));
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
    EXPECT_EQ(dir.Names(), (Names{"game.txt", "link", "real"}));
}

TEST(OutputFile, AsANewPartTheNameIsTakenOnlyWhereNoFileHasItAndTheCommitReplacesNothing) {
    testsupport::TempDir dir;
    OutputFile file, second;
    std::string error;
    // Neither a finished file of the name nor a part file of it is touched: the name is refused as taken.
    for (const std::string there : {"done.txt", "playing.txt.part"}) {
        WriteFile(dir / there, "another game");
        // Cuts right after the extension: "playing.txt.part" gives "playing.txt", and "done.txt"
        // stays as it is. So the name asked for is once taken by the finished file and once only
        // by its part file.
        const std::string name = there.substr(0, there.find(".txt") + 4);
        EXPECT_FALSE(file.Open(dir / name, error, Arrival::AsNewPart)) << there;
        EXPECT_TRUE(file.NameTaken()) << there;
        EXPECT_EQ(ReadWholeFile(dir / there), "another game");
    }
    EXPECT_EQ(dir.Names(), (Names{"done.txt", "playing.txt.part"}));
    // A free name is taken at once: a second program asking for it is refused while the first writes.
    ASSERT_TRUE(file.Open(dir / "new.txt", error, Arrival::AsNewPart)) << error;
    EXPECT_FALSE(file.NameTaken());
    // Nothing has been written or flushed yet, so it is the opening itself that claims the name.
    EXPECT_FALSE(second.Open(dir / "new.txt", error, Arrival::AsNewPart));
    EXPECT_TRUE(second.NameTaken());
    ASSERT_TRUE(file.Write("mine\n"));
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadWholeFile(dir / "new.txt.part"), "mine\n");
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(dir / "new.txt"), "mine\n");
    // A file that came under the name meanwhile is never replaced: the commit fails and it stays.
    ASSERT_TRUE(file.Open(dir / "raced.txt", error, Arrival::AsNewPart)) << error;
    // The name was free when the file was opened, so that check cannot protect this one. The
    // commit must itself refuse to replace, and in a single step: looking first and renaming after
    // would leave a gap.
    WriteFile(dir / "raced.txt", "came first");
    ASSERT_TRUE(file.Write("late\n"));
    EXPECT_FALSE(file.Commit(error));
    EXPECT_EQ(ReadWholeFile(dir / "raced.txt"), "came first");
    // raced.txt.part is not in the list, so the failed commit has also removed its part file.
    EXPECT_EQ(dir.Names(), (Names{"done.txt", "new.txt", "playing.txt.part", "raced.txt"}));
    // A name that cannot be made for another reason is not "taken".
    EXPECT_FALSE(file.Open(dir / "missing/x.txt", error, Arrival::AsNewPart));
    // The caller can tell the cases apart: a taken name is worth another try under a different
    // name, while a missing directory would fail for each of them.
    EXPECT_FALSE(file.NameTaken());
}

TEST(OutputFile, APartFileThatIsThereGoesToTheFirstFreeNumberWhateverHoldsTheOthers) {
    testsupport::TempDir dir;
    const std::string path = dir / "game.txt";
    WriteFile(path + ".part", "the last cut");
    WriteFile(path + ".part.1", "an older cut");
    // Numbers 1, 2 and 3 are held by a file, a directory and a link, so 4 is the first that is
    // free.
    ASSERT_EQ(::mkdir((path + ".part.2").c_str(), 0755), 0);
    // The link points nowhere, so a check that follows links would take number 3 for free. The
    // name itself has to be looked at.
    ASSERT_EQ(::symlink("nowhere", (path + ".part.3").c_str()), 0);
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error, Arrival::AsItGoes)) << error;
    EXPECT_EQ(file.KeptAside(), path + ".part.4");
    EXPECT_EQ(ReadWholeFile(path + ".part.4"), "the last cut");
    EXPECT_EQ(ReadWholeFile(path + ".part.1"), "an older cut");
    EXPECT_TRUE(IsLink(path + ".part.3"));
    // Nothing was written, and the commit still makes game.txt, as an empty file.
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(dir.Names(), (Names{"game.txt", "game.txt.part.1", "game.txt.part.2", "game.txt.part.3",
                                  "game.txt.part.4"}));
    // A file written whole never touches a part file.
    WriteFile(dir / "t.txt.part", "not mine");
    // Opened without an arrival, the file goes through a temporary of another kind, so a part file
    // beside it is neither moved nor read.
    ASSERT_TRUE(file.Open(dir / "t.txt", error)) << error;
    EXPECT_EQ(file.KeptAside(), "");
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadWholeFile(dir / "t.txt.part"), "not mine");
}

TEST(OutputFile, AFolderWhereThePartFileGoesIsNamedInTheRefusalAndNothingIsMade) {
    testsupport::TempDir dir;
    const std::string path = dir / "game.txt";
    // Only a file is moved aside to a number. A directory in that place is left where it is and
    // the opening refused.
    ASSERT_EQ(::mkdir((path + ".part").c_str(), 0755), 0);
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(path, error, Arrival::AsItGoes));
    // The player must look at the folder, not at game.txt, which is not there.
    EXPECT_EQ(error, path + ".part: cannot create: Is a directory");
    EXPECT_EQ(dir.Names(), (Names{"game.txt.part"}));
}

}  // namespace
}  // namespace run
