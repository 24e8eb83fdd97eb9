// SPDX-License-Identifier: MIT
#include "system/command_line.hpp"

// windows.h first: the shell's headers build on it.
#include <windows.h>
#include <shellapi.h>

#include "system/windows/wide_text.hpp"

namespace sys {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // main's argv is in the ANSI code page, which cannot hold every name; the system's own command line,
    // split by its own rules, can.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(windows::Narrow(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace sys
