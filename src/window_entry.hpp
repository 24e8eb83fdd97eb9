// SPDX-License-Identifier: MIT
#pragma once
// Where the desktop program finds the window: in its module file, opened when a run asks for a window
// (window_entry_module.cpp), or linked into the program itself (window_entry_linked.cpp, the Windows window
// program, which always shows one and has no console to run headless from).

#include <string>

#include "platform/hosts/window_module.hpp"

// The window's entry point; null with the reason in error.
platform::MakeWindowHostFunction FindWindowEntry(std::string& error);
