// SPDX-License-Identifier: MIT
#include "platform/hosts/module_stamp.hpp"

#include <cstddef>
#include <cstring>

#include <xxhash.h>

namespace platform {

static_assert(sizeof(ModuleStamp) == ModuleStampSize, "the stamp's layout is the file's: no padding");
static_assert(offsetof(ModuleStamp, Version) == ModuleStampVersionAt);
static_assert(offsetof(ModuleStamp, Interface) == ModuleStampInterfaceAt);
static_assert(offsetof(ModuleStamp, FileSize) == ModuleStampFileSizeAt);
static_assert(offsetof(ModuleStamp, Checksum) == ModuleStampChecksumAt);
static_assert(sizeof(VRTULNIK_MODULE_STAMP_MARK) == sizeof(ModuleStamp::Mark));

namespace {

// The stamp's numbers are read byte by byte as little-endian, whatever the order of the machine reading them.
std::uint64_t LittleEndian64(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 8; i-- > 0;)
        value = (value << 8) | static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i]));
    return value;
}

// Where the file's one stamp begins; npos when it has none or more than one, since a second mark would leave
// it open which of them the build wrote.
std::size_t FindStamp(std::string_view file) {
    const std::string_view mark(VRTULNIK_MODULE_STAMP_MARK, sizeof(VRTULNIK_MODULE_STAMP_MARK));
    const std::size_t at = file.find(mark);
    if (at == std::string_view::npos || file.size() - at < ModuleStampSize) return std::string_view::npos;
    if (file.find(mark, at + 1) != std::string_view::npos) return std::string_view::npos;
    return at;
}

}  // namespace

std::uint64_t ModuleChecksum(std::string_view file, std::size_t stampAt) {
    // The file is hashed as it lies, with the two numbers that the stamping writes last taken as zeros: the
    // checksum cannot cover itself. A copy costs a millisecond for a module of megabytes, once a run.
    std::string zeroed(file);
    std::memset(zeroed.data() + stampAt + ModuleStampFileSizeAt, 0, ModuleStampSize - ModuleStampFileSizeAt);
    return XXH64(zeroed.data(), zeroed.size(), 0);
}

StampCheck CheckModuleStamp(std::string_view file, const ModuleIdentity& expected) {
    StampCheck check;
    const std::size_t at = FindStamp(file);
    if (at == std::string_view::npos) return check;
    const std::string_view version = file.substr(at + ModuleStampVersionAt, sizeof(ModuleStamp::Version));
    check.Found.Version = std::string(version.substr(0, version.find('\0')));
    check.Found.Interface = LittleEndian64(file, at + ModuleStampInterfaceAt);
    check.RecordedSize = LittleEndian64(file, at + ModuleStampFileSizeAt);
    if (check.Found != expected) {
        check.Verdict = StampVerdict::OtherBuild;
    } else if (check.RecordedSize != file.size()) {
        check.Verdict = StampVerdict::OtherSize;
    } else if (ModuleChecksum(file, at) != LittleEndian64(file, at + ModuleStampChecksumAt)) {
        check.Verdict = StampVerdict::OtherChecksum;
    } else {
        check.Verdict = StampVerdict::Good;
    }
    return check;
}

std::string InterfaceText(std::uint64_t value) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (std::size_t i = 16; i-- > 0; value >>= 4) text[i] = Digits[value & 0xF];
    return text;
}

}  // namespace platform
