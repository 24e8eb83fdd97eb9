// SPDX-License-Identifier: MIT
#include "system/folder_names.hpp"

#include <windows.h>

#include <cerrno>

#include "system/windows/wide_text.hpp"

namespace sys {

int FolderNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::string pattern = folder;
    if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(windows::SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty folder has no first file, yet is a folder that can be read.
        return error == ERROR_FILE_NOT_FOUND ? 0 : windows::ErrnoOf(error);
    }
    int failure = 0;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(windows::Narrow(name));
    } while (::FindNextFileW(search, &found));
    if (::GetLastError() != ERROR_NO_MORE_FILES) failure = windows::LastErrno();
    ::FindClose(search);
    return failure;
}

}  // namespace sys
