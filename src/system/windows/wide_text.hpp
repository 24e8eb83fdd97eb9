// SPDX-License-Identifier: MIT
#pragma once
// The Windows implementation's own helpers: names are UTF-8 inside the program and UTF-16 at the system's
// edge, and the system's failures are told in the errno codes the seam promises.

#include <string>
#include <string_view>

namespace sys::windows {

// text (UTF-8) as UTF-16; invalid bytes become U+FFFD.
std::wstring Wide(std::string_view text);

// text (UTF-16) as UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

// path as the wide name a file function takes: '/' as '\', and a long absolute name given the \\?\ prefix
// that lifts the old limit of 260 characters; device names ("NUL", "CON") stay as they are.
std::wstring SystemPath(const std::string& path);

// The errno code (<cerrno>) for a Win32 error code from GetLastError.
int ErrnoOf(unsigned long error);

// ErrnoOf(GetLastError()).
int LastErrno();

// True when the last component of path names a reserved device (NUL, CON, PRN, AUX, COM1-9, LPT1-9,
// CONIN$, CONOUT$), whatever extension or folder it has: such a name opens the device, never a file.
bool IsDeviceName(std::string_view path);

}  // namespace sys::windows
