// SPDX-License-Identifier: MIT
#include "platform/hosts/module_stamp.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <xxhash.h>

namespace {

using platform::CheckModuleStamp;
using platform::ModuleIdentity;
using platform::StampVerdict;

// Module files are built in memory, some are then altered, and CheckModuleStamp must name what is
// wrong. StampedFile lays out a 56-byte stamp: a mark and a version of 16 bytes each, then 8-byte
// numbers for interface, size and checksum. The verdicts have an order, from no stamp through
// another build and another size to another checksum, and the earliest one wins. The last test
// reads a real module from disk, which ties this layout to the one the build writes.
const ModuleIdentity ThisBuild{"1.1.0", 0x0123456789abcdefULL};

// Overwrites eight bytes without growing the string, so the file must already reach at + 8. The
// lowest byte goes first on any machine: 0x0123456789abcdef is stored as ef, cd, ab and so on to
// 01.
void PutLittleEndian(std::string& file, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i, value >>= 8) file[at + i] = static_cast<char>(value & 0xFF);
}

// A module's file as the stamping leaves it: some bytes, the stamp of identity, more bytes; then its size,
// and XXH64 of the whole file taken while those two numbers are still zeros.
std::string StampedFile(const ModuleIdentity& identity, std::size_t before = 1000, std::size_t after = 3000) {
    std::string file;
    for (std::size_t i = 0; i < before; ++i) file.push_back(static_cast<char>(i * 7));
    const std::size_t at = file.size();
    file.append(VRTULNIK_MODULE_STAMP_MARK, 16);
    std::string version = identity.Version;
    // Zeros fill the field so that the interface stays at offset 32: "1.1.0" gets 11 of them.
    version.resize(16, '\0');
    file += version;
    file.append(24, '\0');
    PutLittleEndian(file, at + 32, identity.Interface);
    for (std::size_t i = 0; i < after; ++i) file.push_back(static_cast<char>(i * 13 + 5));
    // The interface is already in place here, so the hash covers it.
    const std::uint64_t checksum = XXH64(file.data(), file.size(), 0);
    PutLittleEndian(file, at + 40, file.size());
    PutLittleEndian(file, at + 48, checksum);
    return file;
}

TEST(ModuleStamp, EachFaultOfAFileIsFoundInItsTurn) {
    const std::string good = StampedFile(ThisBuild);
    // Must equal StampedFile's default for before, since the offsets below count from it.
    const std::size_t at = 1000;
    auto with = [&](std::size_t index, char byte) {
        std::string file = good;
        file[index] = byte;
        return file;
    };
    // Cutting the last byte spoils the checksum too, yet the size is reported. A cut at at + 50
    // falls inside the checksum field and counts as no stamp.
    const struct {
        const char* name;
        std::string file;
        StampVerdict verdict;
    } cases[] = {
        {"this build's module", good, StampVerdict::Good},
        {"a stamp at the file's very start", StampedFile(ThisBuild, 0, 10), StampVerdict::Good},
        {"a stamp at the file's very end", StampedFile(ThisBuild, 10, 0), StampVerdict::Good},
        {"no mark", with(at + 3, 'X'), StampVerdict::NoStamp},
        {"an empty file", std::string(), StampVerdict::NoStamp},
        {"a second mark", good + std::string(VRTULNIK_MODULE_STAMP_MARK, 16) + std::string(40, '\0'),
         StampVerdict::NoStamp},
        {"a stamp cut short", good.substr(0, at + 50), StampVerdict::NoStamp},
        {"another version", StampedFile({"1.0.0", ThisBuild.Interface}), StampVerdict::OtherBuild},
        {"another interface", StampedFile({ThisBuild.Version, ThisBuild.Interface ^ 1}), StampVerdict::OtherBuild},
        {"the last byte cut off", good.substr(0, good.size() - 1), StampVerdict::OtherSize},
        {"a byte added", good + '\0', StampVerdict::OtherSize},
        {"one byte before the stamp changed", with(10, static_cast<char>(good[10] ^ 1)), StampVerdict::OtherChecksum},
        {"one byte after the stamp changed", with(good.size() - 1, static_cast<char>(good.back() ^ 0x80)),
         StampVerdict::OtherChecksum},
        {"the recorded checksum changed", with(at + 48, static_cast<char>(good[at + 48] ^ 1)),
         StampVerdict::OtherChecksum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckModuleStamp(c.file, ThisBuild).Verdict, c.verdict);
    }
}

TEST(ModuleStamp, AnUnstampedModuleRecordsNoSize) {
    // The module as the compiler leaves it, before its stamping: its size is recorded as 0.
    std::string file = StampedFile(ThisBuild);
    // Bytes 1040 to 1055 are the size and the checksum. Version and interface stay, so the check
    // gets past the build and stops at the size.
    for (std::size_t i = 1040; i < 1056; ++i) file[i] = '\0';
    const platform::StampCheck check = CheckModuleStamp(file, ThisBuild);
    EXPECT_EQ(check.Verdict, StampVerdict::OtherSize);
    EXPECT_EQ(check.RecordedSize, 0u);
}

TEST(ModuleStamp, TheStampOfAnotherBuildSaysWhichBuild) {
    const platform::StampCheck check = CheckModuleStamp(StampedFile({"0.9.10", 0xfedcba9876543210ULL}), ThisBuild);
    EXPECT_EQ(check.Verdict, StampVerdict::OtherBuild);
    // The identity is filled in even when the verdict is a failure, without the version's zero
    // padding.
    EXPECT_EQ(check.Found, (ModuleIdentity{"0.9.10", 0xfedcba9876543210ULL}));
    EXPECT_EQ(platform::InterfaceText(check.Found.Interface), "fedcba9876543210");
    EXPECT_EQ(platform::InterfaceText(0x1f), "000000000000001f");
}

TEST(ModuleStamp, TheChecksumIsTheHashOfTheFileWithItsTwoNumbersAsZeros) {
    const std::string file = StampedFile(ThisBuild, 77, 5);
    std::string zeroed = file;
    // With 77 bytes before the stamp, the two numbers are bytes 117 to 132.
    std::memset(zeroed.data() + 77 + 40, 0, 16);
    EXPECT_EQ(platform::ModuleChecksum(file, 77), XXH64(zeroed.data(), zeroed.size(), 0));
}

// The build's own module, stamped by cmake/stamp_module.py after its link, passes the program's check: the
// tool's hash and the program's are the same.
TEST(ModuleStamp, TheBuildsOwnModuleIsGood) {
    // Binary mode matters: newline translation would change both the size and the hash.
    std::ifstream in(VRTULNIK_WINDOW_MODULE_PATH, std::ios::binary);
    ASSERT_TRUE(in) << VRTULNIK_WINDOW_MODULE_PATH;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const platform::StampCheck check =
        CheckModuleStamp(file, ModuleIdentity{VRTULNIK_MODULE_VERSION, VRTULNIK_MODULE_INTERFACE});
    EXPECT_EQ(check.Verdict, StampVerdict::Good);
    // Good already means a match with VRTULNIK_MODULE_VERSION, so this also holds that macro equal
    // to VRTULNIK_VERSION.
    EXPECT_EQ(check.Found.Version, VRTULNIK_VERSION);
    EXPECT_EQ(check.RecordedSize, file.size());
}

}  // namespace
