// SPDX-License-Identifier: MIT
#include "texts/error_text.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "texts/catalogue.hpp"

namespace texts {

namespace {

struct Reason {
    int Code;
    std::string_view Text;  // the catalogue's key: the GNU C library's text for the code
};

// The program runs in the C locale (it never calls setlocale), so strerror speaks English whatever the
// player's language; these are the reasons a file's message usually gives.
constexpr std::array<Reason, 12> Reasons{{
    {ENOENT, Msg("No such file or directory")},
    {EACCES, Msg("Permission denied")},
    {ENOSPC, Msg("No space left on device")},
    {EISDIR, Msg("Is a directory")},
    {ENOTDIR, Msg("Not a directory")},
    {EEXIST, Msg("File exists")},
    {EROFS, Msg("Read-only file system")},
    {EIO, Msg("Input/output error")},
    {EPIPE, Msg("Broken pipe")},
    {ENAMETOOLONG, Msg("File name too long")},
    {ELOOP, Msg("Too many levels of symbolic links")},
    {EPERM, Msg("Operation not permitted")},
}};

}  // namespace

std::string ErrorText(int code) {
    if (CurrentLanguage() != Language::English)
        for (const Reason& reason : Reasons)
            if (reason.Code == code) return std::string(Tr(reason.Text));
    return std::strerror(code);
}

}  // namespace texts
