// SPDX-License-Identifier: MIT
#include "system/modules.hpp"

#include <windows.h>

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
