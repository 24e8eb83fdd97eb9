// SPDX-License-Identifier: MIT
#include "system/modules.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

// The mathematics library's file, as this test program has it mapped.
std::string MathLibraryFile() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.ends_with("/libm.so.6")) return line.substr(slash);
    }
    return {};
}

TEST(SystemModules, TheProgramsFolderHoldsTheRunningProgram) {
    const std::string folder = sys::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::path(folder).is_absolute());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "vrtulnik_tests"));
}

TEST(SystemModules, AModuleIsOpenedAndItsSymbolsFound) {
    std::string error;
    // The mathematics library is a module as any other, and there on every system that runs the tests.
    void* module = sys::OpenModule("libm.so.6", error);
    ASSERT_NE(module, nullptr) << error;
    using Function = double (*)(double);
    const auto cosine = reinterpret_cast<Function>(sys::FindSymbol(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(sys::FindSymbol(module, "vrtulnik_no_such_symbol"), nullptr);
}

TEST(SystemModules, AFileThatIsNoModuleIsRefusedWithTheSystemsReason) {
    testsupport::TempDir dir;
    std::string error;
    EXPECT_EQ(sys::OpenModule(dir / "missing.so", error), nullptr);
    EXPECT_NE(error.find("missing.so"), std::string::npos) << error;
}

TEST(SystemModules, AModulesFileIsReadWholeWithoutWaitingForWhatIsUnderItsName) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir / "module.so", std::string("module\0bytes", 12));
    ASSERT_EQ(::mkfifo((dir / "pipe.so").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.so");
    const struct {
        std::string path;
        std::size_t limit;
        sys::ReadOutcome outcome;
        int code;
        std::string bytes;
    } cases[] = {
        {dir / "module.so", 100, sys::ReadOutcome::Read, 0, std::string("module\0bytes", 12)},
        {dir / "module.so", 12, sys::ReadOutcome::Read, 0, std::string("module\0bytes", 12)},
        {dir / "module.so", 11, sys::ReadOutcome::TooLarge, 0, ""},
        // A pipe without a writer would hold an open for reading until one came: it is refused at once.
        {dir / "pipe.so", 100, sys::ReadOutcome::NotRegular, 0, ""},
        {dir / "folder.so", 100, sys::ReadOutcome::NotRegular, 0, ""},
        {"/dev/zero", 100, sys::ReadOutcome::NotRegular, 0, ""},
        {dir / "missing.so", 100, sys::ReadOutcome::Failed, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        sys::ModuleFile file;
        std::string bytes = "left over";
        int code = -1;
        EXPECT_EQ(sys::ReadModuleFile(c.path, c.limit, file, bytes, code), c.outcome);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(file.Path, c.path);
        // Only a file that was read is held open, to be loaded or closed.
        EXPECT_EQ(file.Native != -1, c.outcome == sys::ReadOutcome::Read);
        sys::CloseModuleFile(file);
        EXPECT_EQ(file.Native, -1);
    }
}

TEST(SystemModules, TheFileThatWasReadIsTheOneLoadedWhateverIsPutUnderItsName) {
    const std::string library = MathLibraryFile();
    ASSERT_FALSE(library.empty());
    testsupport::TempDir dir;
    const std::string path = dir / "module.so";
    std::filesystem::copy_file(library, path);
    sys::ModuleFile file;
    std::string bytes;
    int code = 0;
    ASSERT_EQ(sys::ReadModuleFile(path, 64u << 20, file, bytes, code), sys::ReadOutcome::Read);
    EXPECT_EQ(bytes, testsupport::ReadWholeFile(library));
    // Between the check and the load another file takes the name: what is loaded is what was checked.
    testsupport::WriteWholeFile(dir / "other.so", "no module");
    std::filesystem::rename(dir / "other.so", path);
    std::string error;
    void* module = sys::LoadModuleFile(file, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(file.Native, -1);
    using Function = double (*)(double);
    const auto cosine = reinterpret_cast<Function>(sys::FindSymbol(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(SystemModules, AFileReadThatIsNoModuleIsRefusedUnderItsOwnName) {
    testsupport::TempDir dir;
    const std::string path = dir / "text.so";
    testsupport::WriteWholeFile(path, "no module at all");
    sys::ModuleFile file;
    std::string bytes;
    int code = 0;
    ASSERT_EQ(sys::ReadModuleFile(path, 100, file, bytes, code), sys::ReadOutcome::Read);
    std::string error;
    EXPECT_EQ(sys::LoadModuleFile(file, error), nullptr);
    EXPECT_EQ(file.Native, -1);
    // The loader was given the open file's own name; the message names the module's.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find("/fd/"), std::string::npos) << error;
}

}  // namespace
