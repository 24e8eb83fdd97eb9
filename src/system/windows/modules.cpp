// SPDX-License-Identifier: MIT
#include "system/modules.hpp"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "system/windows/wide_text.hpp"

namespace sys {

std::string ProgramFolder() {
    // The system's own name of the program's file, in a buffer grown until the whole name fits.
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) return {};
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        if (self.size() >= 32768) return {};
        self.resize(self.size() * 2);
    }
    const std::size_t slash = self.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return windows::Narrow(std::wstring_view(self).substr(0, slash));
}

ReadOutcome ReadModuleFile(const std::string& path, std::size_t limit, ModuleFile& file, std::string& bytes,
                           int& code) {
    bytes.clear();
    code = 0;
    file = ModuleFile{path, -1};
    if (windows::IsDeviceName(path)) return ReadOutcome::NotRegular;
    // Shared for reading only: while the program holds the file, nobody may write to it, rename it or remove
    // it, so the name still stands for the file that was read when the loader opens it. A folder is opened
    // too (backup semantics), to be told from a file that cannot be read.
    const HANDLE handle = ::CreateFileW(windows::SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        code = windows::LastErrno();
        return ReadOutcome::Failed;
    }
    auto fail = [&](ReadOutcome outcome, int why) {
        ::CloseHandle(handle);
        bytes.clear();
        code = why;
        return outcome;
    };
    BY_HANDLE_FILE_INFORMATION about{};
    if (::GetFileType(handle) != FILE_TYPE_DISK) return fail(ReadOutcome::NotRegular, 0);
    if (!::GetFileInformationByHandle(handle, &about)) return fail(ReadOutcome::Failed, windows::LastErrno());
    if ((about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(ReadOutcome::NotRegular, 0);
    const std::uint64_t size = (static_cast<std::uint64_t>(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
    if (size > limit) return fail(ReadOutcome::TooLarge, 0);
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD part = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        if (!::ReadFile(handle, bytes.data() + got, want, &part, nullptr))
            return fail(ReadOutcome::Failed, windows::LastErrno());
        if (part == 0) break;
        got += part;
    }
    bytes.resize(got);
    file.Native = reinterpret_cast<std::intptr_t>(handle);
    return ReadOutcome::Read;
}

void* LoadModuleFile(ModuleFile& file, std::string& error) {
    // Loaded by its name while the file is still held as it was read (see ReadModuleFile), then let go.
    void* module = OpenModule(file.Path, error);
    CloseModuleFile(file);
    return module;
}

void CloseModuleFile(ModuleFile& file) {
    if (file.Native != -1) ::CloseHandle(reinterpret_cast<HANDLE>(file.Native));
    file.Native = -1;
}

void* OpenModule(const std::string& path, std::string& error) {
    // The module's own folder is searched for the libraries it needs, not the program's working folder.
    HMODULE module = ::LoadLibraryExW(windows::SystemPath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        const DWORD code = ::GetLastError();
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string why = length > 0 ? windows::Narrow(std::wstring_view(text, length)) : std::string();
        if (text != nullptr) ::LocalFree(text);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
        error = path + ": " + (why.empty() ? "cannot be loaded (error " + std::to_string(code) + ")" : why);
    }
    return module;
}

void* FindSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace sys
