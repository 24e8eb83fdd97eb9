// SPDX-License-Identifier: MIT
// The page's files, held in memory: an output made as the run tools make one (a temporary renamed over its
// target), inputs read through C streams, folders, and the page's own puts and reads. A program of its own,
// as this implementation of the seam stands in for the POSIX one the suite links.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "system/files.hpp"
#include "system/held_files.hpp"

namespace {

// A fresh folder for each test: the held files live as long as the program.
std::string Folder(const std::string& name) {
    std::string failed;
    const std::string folder = "/tests/" + name;
    EXPECT_EQ(sys::MakeFolders(folder, 0777, failed), 0) << failed;
    return folder;
}

std::string Held(const std::string& path) {
    const std::string* held = sys::HeldFile(path);
    return held != nullptr ? *held : "<none>";
}

// Writes text to path as OutputFile does: resolved, a temporary made beside it, streamed, renamed over it.
void WriteAsOutput(const std::string& path, const std::string& text) {
    sys::OutputTarget target;
    ASSERT_EQ(sys::ResolveOutput(path, target), 0);
    std::string temporary;
    sys::Handle handle = sys::NoHandle;
    ASSERT_EQ(sys::MakeTemporary(target, temporary, handle), 0);
    std::FILE* stream = nullptr;
    ASSERT_EQ(sys::StreamOf(handle, stream), 0);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
    // fclose pushes out what the stream still buffers and ends the handle too, so the rename below
    // moves a finished file.
    ASSERT_EQ(std::fclose(stream), 0);
    ASSERT_EQ(sys::Replace(temporary, target.File), 0);
    EXPECT_EQ(sys::HeldFile(temporary), nullptr);
}

TEST(PageFiles, AnOutputReplacesItsTargetWholeAndNothingIsLeftBeside) {
    const std::string folder = Folder("output");
    WriteAsOutput(folder + "/trace.jsonl", "first\n");
    // The target exists this time. Text added to the old contents would leave "first" in front, so
    // the check below holds only when the whole file is replaced.
    WriteAsOutput(folder + "/trace.jsonl", "{\"event\":\"exit\"}\n");
    EXPECT_EQ(Held(folder + "/trace.jsonl"), "{\"event\":\"exit\"}\n");
    sys::FileInfo info;
    ASSERT_EQ(sys::FileStatus(folder + "/trace.jsonl", info), 0);
    EXPECT_EQ(info.Kind, sys::FileKind::Regular);
}

TEST(PageFiles, AFileWrittenUnderAPartNameKeepsWhatIsWrittenAfterTheRename) {
    // The recording is renamed to NAME.part while its stream is open, and its lines follow it there.
    const std::string folder = Folder("part");
    sys::OutputTarget target;
    ASSERT_EQ(sys::ResolveOutput(folder + "/zaznam.txt", target), 0);
    std::string temporary;
    sys::Handle handle = sys::NoHandle;
    ASSERT_EQ(sys::MakeTemporary(target, temporary, handle), 0);
    // The rename comes before the first byte is written. The handle has to stay tied to the file
    // and not to the name it was made under.
    ASSERT_EQ(sys::Replace(temporary, target.File + ".part"), 0);
    std::FILE* stream = nullptr;
    ASSERT_EQ(sys::StreamOf(handle, stream), 0);
    std::fputs("0 move 1 2\n", stream);
    // The line sits in the stream's buffer until the flush; without it the check of the held file,
    // made while the stream is open, could find nothing.
    std::fflush(stream);
    EXPECT_EQ(Held(folder + "/zaznam.txt.part"), "0 move 1 2\n");
    std::fclose(stream);
    ASSERT_EQ(sys::Replace(target.File + ".part", target.File), 0);
    EXPECT_EQ(Held(folder + "/zaznam.txt"), "0 move 1 2\n");
}

TEST(PageFiles, AMoveToANewNameNeverReplacesWhatIsThere) {
    const std::string folder = Folder("aside");
    sys::OutputTarget target;
    // Both names are taken first, so that the first move below meets a file at its target and the
    // second finds the next number free.
    for (const char* name : {"/a.part", "/a.part.1"}) {
        ASSERT_EQ(sys::ResolveOutput(folder + name, target), 0);
        std::string temporary;
        sys::Handle handle = sys::NoHandle;
        ASSERT_EQ(sys::MakeTemporary(target, temporary, handle), 0);
        // Nothing is written: the two files stay empty, as only their names matter here.
        sys::Close(handle);
        ASSERT_EQ(sys::Replace(temporary, target.File), 0);
    }
    EXPECT_EQ(sys::MoveToNewName(folder + "/a.part", folder + "/a.part.1"), EEXIST);
    // The refused move left its source in place, so the same source can be moved again under
    // another name.
    EXPECT_EQ(sys::MoveToNewName(folder + "/a.part", folder + "/a.part.2"), 0);
    sys::FileInfo info;
    EXPECT_EQ(sys::LinkStatus(folder + "/a.part", info), ENOENT);
    EXPECT_EQ(sys::LinkStatus(folder + "/a.part.2", info), 0);
}

TEST(PageFiles, APutFileIsReadBackThroughACStream) {
    const std::string folder = Folder("read");
    // With the five bytes added below the file has 70005: seventeen full reads of 4096 make 69632,
    // an eighth brings the last 373, and the next gives 0. So the stream has to carry on correctly
    // across many reads.
    std::string text(70000, 'x');
    text += "\nend\n";
    ASSERT_EQ(sys::PutFile(folder + "/script.txt", text), 0);
    int code = -1;
    // The path is spelled with "/./" and must still lead to the file put above. The code starts at
    // -1, so the 0 checked below was set by the call.
    std::FILE* stream = sys::OpenToRead(folder + "/./script.txt", code);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(sys::IsFolder(stream));
    std::string read;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) read.append(buffer, got);
    // fread gives 0 at an error as well as at the end, so the loop's end alone does not show that
    // the file was read through.
    EXPECT_FALSE(std::ferror(stream));
    std::fclose(stream);
    EXPECT_EQ(read, text);
}

TEST(PageFiles, AFileAppendedInPiecesIsReadBackWhole) {
    const std::string folder = Folder("append");
    const std::string path = folder + "/recording.txt";
    // An append does not create its file, as the ENOENT below shows, so an empty one is put first.
    ASSERT_EQ(sys::PutFile(path, ""), 0);
    std::string whole;
    for (int piece = 0; piece < 5; ++piece) {
        // Each piece has its own letter and length, from 30000 of 'a' to 30004 of 'e', 150010
        // bytes in all. A piece lost, doubled or out of order changes the result.
        const std::string text(static_cast<std::size_t>(30000 + piece), static_cast<char>('a' + piece));
        ASSERT_EQ(sys::AppendFile(path, text), 0);
        whole += text;
    }
    EXPECT_EQ(Held(path), whole);
    EXPECT_EQ(sys::AppendFile(folder + "/missing", "x"), ENOENT);
    EXPECT_EQ(sys::AppendFile(folder, "x"), EISDIR);
}

TEST(PageFiles, FailuresHaveTheCodesAFileSystemGives) {
    const std::string folder = Folder("faults");
    int code = 0;
    EXPECT_EQ(sys::OpenToRead(folder + "/missing", code), nullptr);
    EXPECT_EQ(code, ENOENT);
    EXPECT_EQ(sys::OpenToRead(folder, code), nullptr);
    EXPECT_EQ(code, EISDIR);
    EXPECT_EQ(sys::PutFile("/no/such/folder/file", "x"), ENOENT);
    EXPECT_EQ(sys::PutFile(folder, "x"), EISDIR);
    ASSERT_EQ(sys::CreateNew(folder + "/shot.png"), 0);
    EXPECT_EQ(sys::CreateNew(folder + "/shot.png"), EEXIST);
    std::string failed;
    EXPECT_EQ(sys::MakeFolders(folder + "/shot.png/below", 0777, failed), ENOTDIR);
    // The name given back is that of the file standing in the way, not of the folder asked for
    // below it.
    EXPECT_EQ(failed, folder + "/shot.png");
    sys::OutputTarget target;
    // Resolving succeeds although the folder is missing; the failure comes only when a temporary
    // has to be made in it.
    ASSERT_EQ(sys::ResolveOutput("/no/such/folder/trace", target), 0);
    std::string temporary;
    sys::Handle handle = sys::NoHandle;
    EXPECT_EQ(sys::MakeTemporary(target, temporary, handle), ENOENT);
    std::string text;
    EXPECT_EQ(sys::ReadSmallFile(folder, 100, text, code), sys::ReadOutcome::NotRegular);
    // The limit itself is allowed: 101 bytes are too large for a limit of 100 and are read whole
    // with a limit of 101.
    ASSERT_EQ(sys::PutFile(folder + "/big", std::string(101, 'y')), 0);
    EXPECT_EQ(sys::ReadSmallFile(folder + "/big", 100, text, code), sys::ReadOutcome::TooLarge);
    EXPECT_EQ(sys::ReadSmallFile(folder + "/big", 101, text, code), sys::ReadOutcome::Read);
    EXPECT_EQ(text, std::string(101, 'y'));
}

TEST(PageFiles, NamesOfOneFileAreOneFileAndTheStandardStreamsAreDevices) {
    const std::string folder = Folder("names");
    ASSERT_EQ(sys::PutFile(folder + "/a", "1"), 0);
    ASSERT_EQ(sys::PutFile(folder + "/b", "2"), 0);
    sys::FileInfo a, again, b;
    ASSERT_EQ(sys::FileStatus(folder + "/a", a), 0);
    // The doubled slash and the step up and back down are folded away, so this spelling gives the
    // same Id as the plain path.
    ASSERT_EQ(sys::LinkStatus("/tests//names/../names/a", again), 0);
    ASSERT_EQ(sys::FileStatus(folder + "/b", b), 0);
    EXPECT_EQ(a.Id, again.Id);
    EXPECT_NE(a.Id, b.Id);
    // The trailing slash is dropped from the real name, and a path that leads to a file has no
    // real folder at all.
    EXPECT_EQ(sys::RealFolder("/tests/names/"), std::optional<std::string>(folder));
    EXPECT_EQ(sys::RealFolder(folder + "/a"), std::nullopt);
    sys::OutputTarget target;
    ASSERT_EQ(sys::ResolveOutput("/dev/stdout", target), 0);
    // The name stands for descriptor 1 and is written in place, as a device cannot be replaced by
    // a rename.
    EXPECT_EQ(target.Descriptor, 1);
    EXPECT_TRUE(target.InPlace);
    EXPECT_EQ(target.Info.Kind, sys::FileKind::Device);
    sys::Remove(folder + "/a");
    EXPECT_EQ(sys::FileStatus(folder + "/a", a), ENOENT);
    EXPECT_EQ(Held(folder + "/b"), "2");
}

}  // namespace

namespace {

TEST(PageFiles, AFoldersNamesAreThoseRightUnderIt) {
    const std::string folder = Folder("names");
    std::vector<std::string> names;
    EXPECT_EQ(sys::FolderNames(folder, names), 0);
    EXPECT_TRUE(names.empty());
    std::string failed;
    ASSERT_EQ(sys::MakeFolders(folder + "/inner/deeper", 0777, failed), 0) << failed;
    ASSERT_EQ(sys::PutFile(folder + "/b.txt", "b"), 0);
    ASSERT_EQ(sys::PutFile(folder + "/a.txt", "a"), 0);
    ASSERT_EQ(sys::PutFile(folder + "/inner/c.txt", "c"), 0);
    // A name that only begins as the folder's is another folder's.
    ASSERT_EQ(sys::PutFile(folder + "s.txt", "beside"), 0);
    ASSERT_EQ(sys::FolderNames(folder, names), 0);
    // The names are sorted before they are compared, so the test asks nothing of the order in
    // which they come.
    std::sort(names.begin(), names.end());
    // The folder "inner" is listed once, but neither "deeper" nor "c.txt" inside it: the listing
    // goes one level down.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "inner"}));
    EXPECT_EQ(sys::FolderNames(folder + "/missing", names), ENOENT);
    EXPECT_EQ(sys::FolderNames(folder + "/a.txt", names), ENOTDIR);
}

}  // namespace
