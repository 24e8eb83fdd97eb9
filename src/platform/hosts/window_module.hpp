// SPDX-License-Identifier: MIT
#pragma once
// The desktop window lives in a module of its own (the only user of SDL), opened only when a run asks for
// a window, so that a headless run never loads SDL and the libraries behind it. This is all the program
// and the module share: what the command line says about the window, and the module's one entry point.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/event_list.hpp"
#include "platform/host.hpp"
#include "platform/input_event.hpp"
#include "platform/machine_settings.hpp"
#include "platform/painter/framebuffer.hpp"

namespace platform {

// What the window is given: its settings (the settings file's, with the command line winning), and what
// the program does for it.
struct WindowSettings {
    MachineSettings Machine;
    int ClockRate = 1;  // test-only: the game's clock runs this many times faster than the real one
    // A recording to play back; real input then only quits or works the machine's keys.
    std::optional<EventList> Playback;
    // With a playback: a game left unfinished, played unseen to this game time and then on live.
    std::optional<std::uint64_t> ResumeAt;
    // Writes the screenshot key's picture of screen; the path written as a message shows it (escaped), or
    // nothing with the reason in error.
    std::function<std::optional<std::string>(const Framebuffer& screen, std::string& error)> SaveScreenshot;
    // Told, on the main thread, each time the player changes one of the settings (a resize to a whole scale,
    // fullscreen), with every key as the window now has it; empty when nothing keeps them.
    std::function<void(const MachineSettings& now)> SettingsChanged;
};

// The module's file name, looked for beside the program and in the install's module folder: the build names
// it with the system's suffix for modules (vrtulnik-window.so, vrtulnik-window.dll).
inline constexpr const char* WindowModuleFile = VRTULNIK_WINDOW_MODULE_FILE;
// The module's entry point: a new window host for settings, nothing opened yet; the caller owns it.
inline constexpr const char* WindowModuleEntry = "VrtulnikMakeWindowHost";
using MakeWindowHostFunction = Host* (*)(WindowSettings settings);

}  // namespace platform
