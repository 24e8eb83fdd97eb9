// SPDX-License-Identifier: MIT
#pragma once
// The window module's stamp: a block of bytes in the module's file that says which build of the program the
// module belongs to, read and checked from the file before the module is loaded (loading a module runs its
// code). The build gives the module its version and its interface (a hash of the headers the program and the
// module share, cmake/module_identity.cmake); the last step that changes the file (the build, the install
// after its strip, the Windows package after its strip) writes the file's size and checksum into the stamp
// (cmake/stamp_module.py), so that the stamp describes the file as the player has it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes that begin the stamp, found by reading the file (15 characters and a NUL); the 1 is the layout's
// version. A macro, so that the module holds it only inside its stamp, never as a string of its own.
#define VRTULNIK_MODULE_STAMP_MARK "vrtulnik-stamp1"

namespace platform {

// The stamp as the module's file holds it, every number little-endian.
struct ModuleStamp {
    char Mark[16];            // VRTULNIK_MODULE_STAMP_MARK
    char Version[16];         // the program's version, padded with NULs
    std::uint64_t Interface;  // the hash of the interface the module was built against
    std::uint64_t FileSize;   // the whole file's size in bytes, written last
    std::uint64_t Checksum;   // XXH64 (seed 0) of the whole file with FileSize and Checksum as zeros, written last
};

// Where each part of the stamp lies from its start, and its size.
inline constexpr std::size_t ModuleStampVersionAt = 16;
inline constexpr std::size_t ModuleStampInterfaceAt = 32;
inline constexpr std::size_t ModuleStampFileSizeAt = 40;
inline constexpr std::size_t ModuleStampChecksumAt = 48;
inline constexpr std::size_t ModuleStampSize = 56;

// Which build a module belongs to.
struct ModuleIdentity {
    std::string Version;
    std::uint64_t Interface = 0;
    bool operator==(const ModuleIdentity&) const = default;
};

// What the check of a module's file found.
enum class StampVerdict {
    Good,           // this build's module, whole and as its build left it
    NoStamp,        // no stamp, or more than one: no module of this program
    OtherBuild,     // another version or another interface
    OtherSize,      // not the size its stamp records: cut short, or grown
    OtherChecksum,  // the size its stamp records, other bytes
};

// The verdict on a module's file, with what its stamp says.
struct StampCheck {
    StampVerdict Verdict = StampVerdict::NoStamp;
    ModuleIdentity Found;           // the stamp's identity, when there is a stamp
    std::uint64_t RecordedSize = 0;  // the size the stamp records
};

// Checks the bytes of a module's file against expected: one stamp, its identity, its recorded size and
// checksum, in that order.
StampCheck CheckModuleStamp(std::string_view file, const ModuleIdentity& expected);

// The checksum a stamp records for file whose stamp begins at stampAt: XXH64 (seed 0) of file with the
// stamp's FileSize and Checksum read as zeros.
std::uint64_t ModuleChecksum(std::string_view file, std::size_t stampAt);

// The interface as the messages show it: 16 lowercase hex digits.
std::string InterfaceText(std::uint64_t value);

}  // namespace platform
