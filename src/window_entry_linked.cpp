// SPDX-License-Identifier: MIT
#include "window_entry.hpp"

// The window host linked into the program: its entry point is the module's, called directly.
extern "C" platform::Host* VrtulnikMakeWindowHost(platform::WindowSettings settings);

platform::MakeWindowHostFunction FindWindowEntry(std::string&) {
    return &VrtulnikMakeWindowHost;
}
