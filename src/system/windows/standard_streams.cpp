// SPDX-License-Identifier: MIT
#include "system/standard_streams.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "system/windows/wide_text.hpp"

namespace sys {

namespace {

// Whether standard error reached something when the program started, before the null device filled it.
bool errorHadPlace = true;

bool Open(int stream) {
    // A program without a console has -2 here: no handle behind the stream at all.
    const intptr_t handle = ::_get_osfhandle(stream);
    return handle != -1 && handle != -2;
}

}  // namespace

bool KeepStandardStreams() {
    bool kept = true;
    std::FILE* const streams[] = {stdin, stdout, stderr};
    errorHadPlace = Open(2);
    for (int fd = 0; fd <= 2; ++fd) {
        // A program started without a console (the window's, from the Start menu) has nothing behind its
        // streams: they get the null device, so that what is written there goes nowhere quietly.
        if (!Open(fd) && std::freopen("NUL", fd == 0 ? "rb" : "wb", streams[fd]) == nullptr) kept = false;
        // The bytes as the program writes them: the C library's text mode would make each \n a \r\n.
        ::_setmode(fd, _O_BINARY);
    }
    return kept;
}

bool IsTerminal(int stream) {
    // A console, not merely a character device: the C library's _isatty says yes to NUL too.
    DWORD mode = 0;
    const intptr_t handle = ::_get_osfhandle(stream);
    return handle != -1 && handle != -2 && ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

Handle SilenceStandardError() {
    // What the C library still holds goes out first, to where it was meant to go.
    std::fflush(stderr);
    const int saved = ::_dup(2);
    const int null = ::_open("NUL", _O_WRONLY | _O_BINARY);
    const bool quiet = saved >= 0 && null >= 0 && ::_dup2(null, 2) == 0;
    if (null >= 0) ::_close(null);
    if (quiet) return saved;
    if (saved >= 0) ::_close(saved);
    return NoHandle;
}

void RestoreStandardError(Handle saved) {
    if (saved == NoHandle) return;
    std::fflush(stderr);
    ::_dup2(saved, 2);
    ::_close(saved);
}

void ShowFatalError(const std::string& line) {
    if (errorHadPlace) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    // Started without a console: a box is the only place the player sees.
    ::MessageBoxW(nullptr, windows::Wide(line).c_str(), L"Vrtulnik", MB_OK | MB_ICONERROR);
}

}  // namespace sys
