// SPDX-License-Identifier: MIT
// The names a folder holds, as the system lists them.

#include "system/folder_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs the listing against a real temporary folder, where the return value is 0 or an errno and
// the names come back through the vector. A successful call replaces what the vector held instead
// of adding to it, so one vector can serve call after call.
TEST(FolderNames, EveryNameButTheFolderItselfAndItsParent) {
    testsupport::TempDir dir;
    std::vector<std::string> names = {"left over"};
    EXPECT_EQ(sys::FolderNames(dir.Path(), names), 0);
    EXPECT_TRUE(names.empty()) << "an empty folder has no names, and what was there before is gone";

    testsupport::WriteWholeFile(dir / "b.rec", "x");
    testsupport::WriteWholeFile(dir / ".hidden", "x");
    testsupport::WriteWholeFile(dir / "hra \xc5\x99.rec", "x");
    std::filesystem::create_directory(dir / "a-folder");
    // The folder is listed by its own name and not descended into, so inside must not show up.
    testsupport::WriteWholeFile(dir / "a-folder/inside", "x");
    ASSERT_EQ(sys::FolderNames(dir.Path(), names), 0);
    // No order is expected of the listing; sorting makes the comparison stable, and '.' sorts
    // before the letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a-folder", "b.rec", "hra \xc5\x99.rec"}));
}

TEST(FolderNames, WhatIsNoFolderSaysWhy) {
    testsupport::TempDir dir;
    std::vector<std::string> names;
    EXPECT_EQ(sys::FolderNames(dir / "none", names), ENOENT);
    testsupport::WriteWholeFile(dir / "file", "x");
    EXPECT_EQ(sys::FolderNames(dir / "file", names), ENOTDIR);
    EXPECT_TRUE(names.empty());
}

}  // namespace
