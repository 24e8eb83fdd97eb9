// SPDX-License-Identifier: MIT
#include "system/modules.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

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

}  // namespace
