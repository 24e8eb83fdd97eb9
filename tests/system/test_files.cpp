// SPDX-License-Identifier: MIT
#include "system/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using Names = std::vector<std::string>;

// Writes text to a new temporary beside path's target and puts it under the target's name, as an output's
// commit does; the failure code of the first step that failed, or 0.
int WriteWhole(const std::string& path, const std::string& text) {
    sys::OutputTarget target;
    if (const int code = sys::ResolveOutput(path, target); code != 0) return code;
    std::string temporary;
    sys::Handle handle = sys::NoHandle;
    if (const int code = sys::MakeTemporary(target, temporary, handle); code != 0) return code;
    std::FILE* stream = nullptr;
    // Without a stream the handle is still this function's to close; once there is one, fclose
    // closes both.
    if (const int code = sys::StreamOf(handle, stream); code != 0) {
        sys::Close(handle);
        return code;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The close is a statement of its own, so it happens even after a short write. Its result
    // counts as well, since buffered bytes may fail to reach the file only then.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        sys::Remove(temporary);
        return EIO;
    }
    // The rename comes last, after the close, so the target's name never leads to a file still
    // being filled.
    return sys::Replace(temporary, target.File);
}

TEST(SystemFiles, AReaderSeesTheOldFileOrTheNewOneWholeNeverAPart) {
    testsupport::TempDir dir;
    const std::string path = dir / "trace.txt";
    // Large enough that a write takes many system calls.
    const std::string a(256 * 1024, 'a');
    const std::string b(256 * 1024, 'b');
    // The file is there before the writer starts, so even the first read finds one of the two
    // texts.
    testsupport::WriteWholeFile(path, a);
    std::atomic<bool> done = false;
    // Only the writer changes this count, and it is read after the join, so it needs no atomic;
    // done does, as both threads use it at once.
    int failures = 0;
    std::thread writer([&] {
        // Even rounds write b and odd ones a. The last round is 99, so the file ends as a, which
        // the check after the join relies on.
        for (int i = 0; i < 100; ++i)
            if (WriteWhole(path, i % 2 == 0 ? b : a) != 0) ++failures;
        done = true;
    });
    int reads = 0;
    // The second condition makes sure of one read even when the writer is done before the loop
    // begins.
    while (!done || reads == 0) {
        const std::string seen = testsupport::ReadWholeFile(path);
        ++reads;
        EXPECT_TRUE(seen == a || seen == b) << "read " << seen.size() << " bytes that are neither file";
    }
    writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(path), a);
    // Every temporary went under the name: nothing is left beside it.
    EXPECT_EQ(dir.Names(), Names{"trace.txt"});
}

TEST(SystemFiles, ATemporaryThatIsNotPutUnderTheNameLeavesTheFileAsItWas) {
    testsupport::TempDir dir;
    const std::string path = dir / "settings";
    testsupport::WriteWholeFile(path, "old\n");
    ::chmod(path.c_str(), 0640);
    sys::OutputTarget target;
    ASSERT_EQ(sys::ResolveOutput(path, target), 0);
    EXPECT_TRUE(target.Exists);
    EXPECT_FALSE(target.InPlace);
    std::string temporary;
    sys::Handle handle = sys::NoHandle;
    ASSERT_EQ(sys::MakeTemporary(target, temporary, handle), 0);
    // The temporary lies in the target's own folder, and so on the same file system, which a
    // rename over the target needs.
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir.Path());
    EXPECT_TRUE(std::filesystem::path(temporary).filename().string().starts_with(".vrtulnik-"));
    // The replacement gets the mode of the file it replaces.
    struct stat info {};
    ASSERT_EQ(::fstat(handle, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The write goes to the temporary through its handle; until a Replace, which this test never
    // calls, the old file must read as before.
    ASSERT_EQ(::write(handle, "new", 3), 3);
    sys::Close(handle);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "old\n");
    sys::Remove(temporary);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "old\n");
    EXPECT_EQ(dir.Names(), Names{"settings"});
    // Nothing is made where the folder is missing, and the code says why.
    sys::OutputTarget nowhere;
    // Resolving a path in a missing folder is no failure: the target is merely marked as not
    // existing, and MakeTemporary is the step that gives ENOENT.
    ASSERT_EQ(sys::ResolveOutput(dir / "missing/trace.txt", nowhere), 0);
    EXPECT_FALSE(nowhere.Exists);
    EXPECT_EQ(sys::MakeTemporary(nowhere, temporary, handle), ENOENT);
    // The variable still held the first temporary's name, so being empty shows that the failed
    // call cleared it, and a caller has no stale name to remove.
    EXPECT_TRUE(temporary.empty());
}

TEST(SystemFiles, ALinkStaysALinkAndWhatItLeadsToIsReplaced) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "real");
    testsupport::WriteWholeFile(dir / "real/trace.txt", "old\n");
    // A chain: a relative link to a link in another folder, to the file.
    std::filesystem::create_symlink("real/trace.txt", dir / "inner");
    std::filesystem::create_directory(dir / "links");
    // A relative link is read from the folder it lies in: "../inner" from links leads to inner
    // beside it, and that link to real/trace.txt.
    std::filesystem::create_symlink("../inner", dir / "links/outer");
    sys::OutputTarget target;
    ASSERT_EQ(sys::ResolveOutput(dir / "links/outer", target), 0);
    // The path is normalised before it is compared, so the test does not fix how the resolved name
    // is spelled.
    EXPECT_EQ(std::filesystem::weakly_canonical(target.File), std::filesystem::path(dir / "real/trace.txt"));
    EXPECT_TRUE(target.Exists);
    EXPECT_FALSE(target.InPlace);
    // A rename over the link's own name would put a file in the link's place, so the write has to
    // go by the resolved target; the temporary then lies in real as well.
    ASSERT_EQ(WriteWhole(dir / "links/outer", "new\n"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/outer"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "inner"));
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "real/trace.txt"), "new\n");
    EXPECT_EQ(dir.Names(), (Names{"inner", "links", "real"}));
    // A dangling link is followed to the name its file will have.
    std::filesystem::create_symlink("real/later.txt", dir / "dangling");
    ASSERT_EQ(sys::ResolveOutput(dir / "dangling", target), 0);
    EXPECT_FALSE(target.Exists);
    // The name is built from the link's text and the link's folder, though no file is there yet to
    // be looked up.
    EXPECT_EQ(target.File, dir / "real/later.txt");
    // A loop of links ends, as the system's own lookup does.
    std::filesystem::create_symlink("loop-b", dir / "loop-a");
    std::filesystem::create_symlink("loop-a", dir / "loop-b");
    // The two links lead to each other, so following them without a bound would never end.
    EXPECT_EQ(sys::ResolveOutput(dir / "loop-a", target), ELOOP);
}

TEST(SystemFiles, ADeviceAPipeAndADescriptorAreWrittenStraightInto) {
    // The null device: in place, a device, and open for writing without a question.
    sys::OutputTarget target;
    // Replacing a device by a rename would put an ordinary file under its name, so the target is
    // marked to be written in place.
    ASSERT_EQ(sys::ResolveOutput("/dev/null", target), 0);
    EXPECT_TRUE(target.InPlace);
    EXPECT_EQ(target.Info.Kind, sys::FileKind::Device);
    EXPECT_EQ(sys::MayWriteInPlace(target), 0);
    sys::Handle handle = sys::NoHandle;
    ASSERT_EQ(sys::OpenInPlace(target, handle), 0);
    EXPECT_EQ(::write(handle, "x", 1), 1);
    sys::Close(handle);

    // A pipe: checked without opening it (there is no reader, which an open would wait for), then written
    // straight into once there is one; nothing is made beside it.
    testsupport::TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(sys::ResolveOutput(fifo, target), 0);
    EXPECT_TRUE(target.InPlace);
    EXPECT_EQ(target.Info.Kind, sys::FileKind::Other);
    EXPECT_EQ(sys::MayWriteInPlace(target), 0);
    // O_NONBLOCK lets the reading end open although nobody writes yet. With this reader there, the
    // open for writing below has nothing to wait for.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(sys::OpenInPlace(target, handle), 0);
    EXPECT_EQ(::write(handle, "through", 7), 7);
    sys::Close(handle);
    // The buffer is zeroed, so the seven bytes read into it end in a null and can be compared as a
    // string.
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "through");
    ::close(reader);
    EXPECT_EQ(dir.Names(), Names{"fifo"});

    // A descriptor's names stand for the descriptor itself, which must be open for writing.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Both spellings lead to the pipe's writing end. File stays empty for them, as the descriptor
    // number alone says where the output goes.
    for (const std::string& name : {"/dev/fd/" + std::to_string(ends[1]), "/proc/self/fd/" + std::to_string(ends[1])}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(sys::ResolveOutput(name, target), 0);
        EXPECT_EQ(target.Descriptor, ends[1]);
        EXPECT_TRUE(target.File.empty());
        EXPECT_TRUE(target.InPlace);
        EXPECT_EQ(sys::MayWriteInPlace(target), 0);
    }
    ASSERT_EQ(sys::OpenInPlace(target, handle), 0);
    // The handle is a new one, so closing it leaves the pipe's own end open for whoever holds it.
    EXPECT_NE(handle, ends[1]);
    EXPECT_EQ(::write(handle, "fd", 2), 2);
    sys::Close(handle);
    EXPECT_EQ(::read(ends[0], got, sizeof got), 2);
    // The reading end is open, but not for writing, and that gives EBADF just as a closed
    // descriptor does further down.
    EXPECT_EQ(sys::ResolveOutput("/dev/fd/" + std::to_string(ends[0]), target), EBADF);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(sys::ResolveOutput("/dev/fd/" + std::to_string(ends[1]), target), EBADF);
    ASSERT_EQ(sys::ResolveOutput("/dev/stdout", target), 0);
    EXPECT_EQ(target.Descriptor, 1);
}

TEST(SystemFiles, AFileIsTheSameFileUnderEveryNameAndNoOtherIs) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir / "a", "a");
    // This file has the same contents as a, so only its identity can tell the two apart.
    testsupport::WriteWholeFile(dir / "b", "a");
    std::filesystem::create_hard_link(dir / "a", dir / "hard");
    std::filesystem::create_symlink("a", dir / "soft");
    sys::FileInfo a, b, hard, soft, softItself;
    ASSERT_EQ(sys::FileStatus(dir / "a", a), 0);
    ASSERT_EQ(sys::FileStatus(dir / "b", b), 0);
    ASSERT_EQ(sys::FileStatus(dir / "hard", hard), 0);
    ASSERT_EQ(sys::FileStatus(dir / "soft", soft), 0);
    // FileStatus follows a link to its file, while LinkStatus looks at the link itself; hence one
    // name gives two identities below.
    ASSERT_EQ(sys::LinkStatus(dir / "soft", softItself), 0);
    EXPECT_EQ(a.Kind, sys::FileKind::Regular);
    EXPECT_EQ(a.Id, hard.Id);
    EXPECT_EQ(a.Id, soft.Id);
    EXPECT_FALSE(a.Id == b.Id);
    EXPECT_EQ(softItself.Kind, sys::FileKind::Link);
    EXPECT_FALSE(softItself.Id == a.Id);
    // An output's target has the identity of the file it writes.
    sys::OutputTarget target;
    ASSERT_EQ(sys::ResolveOutput(dir / "soft", target), 0);
    // The identity reached through the link is that of the file, so an output can be compared with
    // another file whatever name each was given.
    EXPECT_EQ(target.Info.Id, a.Id);
    sys::FileInfo missing;
    EXPECT_EQ(sys::FileStatus(dir / "none", missing), ENOENT);
    // A folder's real name, however it is spelled.
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(sys::RealFolder(dir / "sub/../sub/."), std::filesystem::canonical(dir / "sub").string());
    EXPECT_EQ(sys::RealFolder(dir / "none"), std::nullopt);
}

TEST(SystemFiles, ASmallReadTakesARegularFileWholeAndRefusesEverythingElseWithoutWaiting) {
    testsupport::TempDir dir;
    // The limit is the largest size still read: a file of 65536 bytes is taken whole and one of
    // 65537 is refused.
    constexpr std::size_t Limit = 64 * 1024;
    testsupport::WriteWholeFile(dir / "small", "scale = 2\n");
    testsupport::WriteWholeFile(dir / "exact", std::string(Limit, 'x'));
    testsupport::WriteWholeFile(dir / "over", std::string(Limit + 1, 'x'));
    // Huge, and never read: the size alone refuses it.
    ::close(::open((dir / "huge").c_str(), O_WRONLY | O_CREAT, 0600));
    // The length becomes 16 GiB without that many bytes being written, so the file costs the test
    // next to nothing.
    std::filesystem::resize_file(dir / "huge", std::uintmax_t{1} << 34);
    // A pipe nobody writes to: opening or reading it would wait for ever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    // One file and what reading it must give: the outcome, the length of the text afterwards, and
    // the error code, which is nonzero only for a failure of the system.
    struct Case {
        std::string Name;
        sys::ReadOutcome Outcome;
        std::size_t Size;
        int Code;
    };
    const Case cases[] = {
        {"small", sys::ReadOutcome::Read, 10, 0},
        {"exact", sys::ReadOutcome::Read, Limit, 0},
        {"over", sys::ReadOutcome::TooLarge, 0, 0},
        {"huge", sys::ReadOutcome::TooLarge, 0, 0},
        {"fifo", sys::ReadOutcome::NotRegular, 0, 0},
        {"folder", sys::ReadOutcome::NotRegular, 0, 0},
        {"missing", sys::ReadOutcome::Failed, 0, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both results start with values no case expects, so a size of 0 shows that a refusal
        // empties the text, and a code of 0 that it was set.
        std::string text = "left over";
        int code = -1;
        EXPECT_EQ(sys::ReadSmallFile(dir / c.Name, Limit, text, code), c.Outcome);
        EXPECT_EQ(text.size(), c.Size);
        EXPECT_EQ(code, c.Code);
    }
    std::string text;
    int code = 0;
    // The null device would read as empty at once, but it is refused all the same, for its kind
    // and not for its contents.
    ASSERT_EQ(sys::ReadSmallFile("/dev/null", Limit, text, code), sys::ReadOutcome::NotRegular);
}

TEST(SystemFiles, FoldersAreMadeWithTheirModeAndAFileOnTheWayIsNamed) {
    testsupport::TempDir dir;
    // The mask belongs to the whole process and takes bits from every mode asked for. It is fixed
    // here so that the modes do not depend on who runs the tests, and put back below.
    const mode_t mask = ::umask(022);
    std::string failed;
    // The doubled slash and the one at the end stand for no folder of their own: a, a/b and a/b/c
    // are made.
    EXPECT_EQ(sys::MakeFolders(dir / "a//b/c/", 0700, failed), 0);
    EXPECT_TRUE(failed.empty());
    struct stat info {};
    ASSERT_EQ(::stat((dir / "a/b/c").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder that is there is fine.
    EXPECT_EQ(sys::MakeFolders(dir / "a/b", 0755, failed), 0);
    testsupport::WriteWholeFile(dir / "a/file", "");
    EXPECT_EQ(sys::MakeFolders(dir / "a/file/d", 0700, failed), ENOTDIR);
    // The folder that could not be made is named, here the one below the file; when the file
    // itself is asked for as a folder, its own path comes back.
    EXPECT_EQ(failed, dir / "a/file/d");
    EXPECT_EQ(sys::MakeFolders(dir / "a/file", 0700, failed), ENOTDIR);
    EXPECT_EQ(failed, dir / "a/file");
    ::umask(mask);
    // No such folder exists where the test runs, so the answer comes from the text alone; a name
    // without a slash has an empty folder.
    EXPECT_EQ(sys::FolderOf("a/b/c"), "a/b");
    EXPECT_EQ(sys::FolderOf("c"), "");
}

TEST(SystemFiles, ANewFileIsNeverOneThatIsThere) {
    testsupport::TempDir dir;
    EXPECT_EQ(sys::CreateNew(dir / "shot.png"), 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "shot.png"), 0u);
    EXPECT_EQ(sys::CreateNew(dir / "shot.png"), EEXIST);
    // Not through a link either, even one that leads nowhere.
    std::filesystem::create_symlink("elsewhere.png", dir / "link.png");
    EXPECT_EQ(sys::CreateNew(dir / "link.png"), EEXIST);
    // A create that followed the link would have made this file, so its absence shows that the
    // link's own name was what counted.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.png"));
    EXPECT_EQ(sys::CreateNew(dir / "missing/shot.png"), ENOENT);
    sys::Remove(dir / "shot.png");
    EXPECT_EQ(dir.Names(), Names{"link.png"});
}

TEST(SystemFiles, AMoveToANewNameNeverReplacesWhatIsThere) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir / "cut.part", "the cut");
    testsupport::WriteWholeFile(dir / "taken", "kept");
    std::filesystem::create_symlink("nowhere", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    // A file, a link that leads nowhere and a folder each count as taken. The link matters most: a
    // check that followed it would find nothing there and take the name as free.
    for (const char* taken : {"taken", "link", "folder"}) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(sys::MoveToNewName(dir / "cut.part", dir / taken), EEXIST);
    }
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "taken"), "kept");
    // The three refusals left the source as it was, so this move can still take it.
    EXPECT_EQ(sys::MoveToNewName(dir / "cut.part", dir / "cut.part.1"), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "cut.part.1"), "the cut");
    // The new name is free, but the first move took the source away, so the code speaks of the
    // source.
    EXPECT_EQ(sys::MoveToNewName(dir / "cut.part", dir / "cut.part.2"), ENOENT);
    EXPECT_EQ(dir.Names(), (Names{"cut.part.1", "folder", "link", "taken"}));
}

// This boot's identity as a temporary's name carries it: the kernel's boot_id without its dashes.
std::string BootId() {
    std::string id;
    // The kernel gives a UUID as text with dashes and a line end. Keeping the hexadecimal digits
    // alone leaves 32 characters.
    for (const char c : testsupport::ReadWholeFile("/proc/sys/kernel/random/boot_id"))
        if (std::isxdigit(static_cast<unsigned char>(c))) id += c;
    return id;
}

// A process number that no process has now: a child's that has ended and been waited for.
pid_t GonePid() {
    const pid_t child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the buffers it copied
    // from the test program.
    if (child == 0) ::_exit(0);
    // An ended child keeps its number until it is waited for, so the number is free only after the
    // wait.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SystemFiles, AnOutputsTemporaryHasNoNameAndTheNamedOnesOfGoneOwnersAreRemovedBesideIt) {
    testsupport::TempDir dir;
    const std::string boot = BootId();
    ASSERT_EQ(boot.size(), 32u);
    const std::string own = std::to_string(::getpid());
    const std::string gone = std::to_string(GonePid());
    const std::string otherBoot(32, '0');
    // A leftover is named by its owner's process number, the boot and six characters. This one's
    // owner is gone, and the next one's boot is over though its number is in use now, so both must
    // go.
    testsupport::WriteWholeFile(dir / (".vrtulnik-" + gone + "-" + boot + "-aaaaaa"), "a crash's");
    testsupport::WriteWholeFile(dir / (".vrtulnik-" + own + "-" + otherBoot + "-bbbbbb"), "before the machine restarted");
    // This process is running in this boot, so the file counts as still being written and must
    // stay.
    testsupport::WriteWholeFile(dir / (".vrtulnik-" + own + "-" + boot + "-cccccc"), "still written");
    testsupport::WriteWholeFile(dir / ".vrtulnik-dddddd", "an older program's, which says nothing of its owner");
    // A folder stays even under a name that fits, and the file below stays because its last part
    // has seven characters and not six.
    std::filesystem::create_directory(dir / (".vrtulnik-" + gone + "-" + boot + "-eeeeee"));
    testsupport::WriteWholeFile(dir / (".vrtulnik-" + gone + "-" + boot + "-toolong"), "not a temporary's name");
    // The four entries that must outlive each round: the folder, the name that does not fit, the
    // running process's file and the one that names no owner.
    Names others{".vrtulnik-" + gone + "-" + boot + "-eeeeee", ".vrtulnik-" + gone + "-" + boot + "-toolong",
                 ".vrtulnik-" + own + "-" + boot + "-cccccc", ".vrtulnik-dddddd"};
    std::sort(others.begin(), others.end());
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        sys::NameTemporariesAlways(named);
        // Each round gets a new leftover, as the first one clears those made above and the second
        // would otherwise have nothing to remove.
        testsupport::WriteWholeFile(dir / (".vrtulnik-" + gone + "-" + boot + "-ffffff"), "another crash's");
        sys::OutputTarget target;
        ASSERT_EQ(sys::ResolveOutput(dir / "trace.jsonl", target), 0);
        std::string temporary;
        sys::Handle handle = sys::NoHandle;
        // Making the temporary also clears the folder of leftovers: the listing below no longer
        // holds this round's leftover or the two from before the loop.
        ASSERT_EQ(sys::MakeUnnamedTemporary(target, temporary, handle), 0);
        sys::NameTemporariesAlways(false);
        Names expected = others;
        if (named) {
            // Where it must have a name, the name says whose it is.
            EXPECT_TRUE(std::filesystem::path(temporary).filename().string().starts_with(
                ".vrtulnik-" + own + "-" + boot + "-"))
                << temporary;
            expected.push_back(std::filesystem::path(temporary).filename());
        } else {
            // The file exists only through its handle so far, so the listing shows no entry for it
            // and a crash now would leave nothing behind.
            EXPECT_EQ(temporary, "");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.Names(), expected);
        ASSERT_EQ(::write(handle, "whole", 5), 5);
        // Replace works on paths, so a file without a name must get one first. It gets it only
        // after its contents are written.
        ASSERT_EQ(sys::NameTemporary(handle, target.File, temporary), 0);
        sys::Close(handle);
        ASSERT_EQ(sys::Replace(temporary, target.File), 0);
        EXPECT_EQ(testsupport::ReadWholeFile(dir / "trace.jsonl"), "whole");
        ::unlink((dir / "trace.jsonl").c_str());
        // With the output taken away the folder is back to the four entries, which is what the
        // next round starts from.
        EXPECT_EQ(dir.Names(), others);
    }
}

TEST(SystemFiles, ALockIsHeldByOneHandleAtATime) {
    testsupport::TempDir dir;
    const std::string path = dir / "settings.lock";
    sys::Handle first = sys::NoHandle;
    ASSERT_EQ(sys::TakeLock(path, 0, first), 0);
    EXPECT_NE(first, sys::NoHandle);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // Another handle of this very program is refused it, at once and after its wait.
    sys::Handle second = sys::NoHandle;
    // The lock belongs to the handle and not to the process, so a second try from the same program
    // is refused like one from another.
    EXPECT_EQ(sys::TakeLock(path, 0, second), EWOULDBLOCK);
    EXPECT_EQ(sys::TakeLock(path, 20, second), EWOULDBLOCK);
    EXPECT_EQ(second, sys::NoHandle);
    // A holder that lets go while another waits hands it on.
    std::atomic<bool> taken = false;
    // The outcome does not hang on which thread runs first: if the lock is released before the
    // waiter asks, it gets it at once, and otherwise during its wait. The join comes before second
    // is used again.
    std::thread waiter([&] { taken = sys::TakeLock(path, 60000, second) == 0; });
    sys::ReleaseLock(first);
    waiter.join();
    EXPECT_TRUE(taken);
    sys::ReleaseLock(second);
    // The lock's file is still there after the release, yet the lock can be taken: it is the hold
    // on the file that counts, not its presence.
    ASSERT_EQ(sys::TakeLock(path, 0, first), 0);
    sys::ReleaseLock(first);
    // Nothing but the lock's own file is left, and no folder on the way is made.
    EXPECT_EQ(dir.Names(), Names{"settings.lock"});
    EXPECT_EQ(sys::TakeLock(dir / "missing/settings.lock", 0, first), ENOENT);
}

TEST(SystemFiles, AnOpenFolderIsKnownAsOne) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir / "file", "x");
    // On Linux fopen opens a folder for reading without complaint and only a read fails, so the
    // open stream has to be asked what it is.
    std::FILE* folder = std::fopen(dir.Path().c_str(), "rb");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(sys::IsFolder(folder));
    std::fclose(folder);
    std::FILE* file = std::fopen((dir / "file").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(sys::IsFolder(file));
    std::fclose(file);
}

TEST(SystemFiles, AFoldersNamesAreItsEntriesWithoutDotAndDotDot) {
    testsupport::TempDir dir;
    // The list starts with an entry that is not in the folder, so being empty afterwards shows
    // that old contents are dropped and not added to.
    Names names{"left over"};
    EXPECT_EQ(sys::FolderNames(dir.Path(), names), 0);
    EXPECT_TRUE(names.empty());
    testsupport::WriteWholeFile(dir / "b.txt", "b");
    // A space and a letter of two bytes in UTF-8 must come back byte for byte.
    testsupport::WriteWholeFile(dir / "a \xc5\x99.txt", "a");
    ASSERT_EQ(::mkdir((dir / "inner").c_str(), 0755), 0);
    testsupport::WriteWholeFile(dir / "inner/c.txt", "c");
    ASSERT_EQ(sys::FolderNames(dir.Path(), names), 0);
    std::sort(names.begin(), names.end());
    // The folder inner is an entry like the files, while c.txt inside it is not listed.
    EXPECT_EQ(names, (Names{"a \xc5\x99.txt", "b.txt", "inner"}));
    EXPECT_EQ(sys::FolderNames(dir / "missing", names), ENOENT);
    EXPECT_EQ(sys::FolderNames(dir / "b.txt", names), ENOTDIR);
}

}  // namespace
