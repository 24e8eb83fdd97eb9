// SPDX-License-Identifier: MIT
#pragma once
// The desktop window lives in a module of its own (the only user of SDL), opened only when a run asks for
// a window, so that a headless run never loads SDL and the libraries behind it. This is all the program
// and the module share: what the command line says about the window, and the module's one entry point.

#include <functional>
#include <optional>
#include <string>

#include "platform/event_list.hpp"
#include "platform/host.hpp"
#include "platform/input_event.hpp"
#include "platform/painter/framebuffer.hpp"

namespace platform {

// The window's settings that the player can change while it runs, as the window reports them.
struct MachineSettings {
    int Scale = 0;              // the whole scale the player resized the window to; else the one it started with
    bool Fullscreen = false;    // in desktop fullscreen
    bool Capture = false;       // capturing the pointer even where it could be warped
    bool PauseWhenAway = true;  // the game waits while the window has not the focus
};

// What the command line (and the settings file) say about the window.
struct WindowSettings {
    int Scale = 0;              // 0: the largest integer scale that fits the desktop
    bool Fullscreen = false;    // start in desktop fullscreen
    bool Capture = false;       // capture the pointer even where it could be warped
    bool PauseWhenAway = true;  // the game waits while the window has not the focus
    bool HoldClicks = false;    // a button's release is held back until a frame has seen its press
    int MouseSpeed = 100;       // the captured pointer's speed, in percent of the mouse's own motion
    int ClockRate = 1;          // test-only: the game's clock runs this many times faster than the real one
    // A recording to play back; real input then only quits or works the machine's keys.
    std::optional<EventList> Playback;
    // Writes the screenshot key's picture of screen; the path written, or nothing with the reason in error.
    std::function<std::optional<std::string>(const Framebuffer& screen, std::string& error)> SaveScreenshot;
    // Told, on the main thread, each time the player changes one of the settings (a resize to a whole scale,
    // fullscreen, the capture, pausing when away); empty when nothing keeps them.
    std::function<void(const MachineSettings& now)> SettingsChanged;
};

// The module's file name, looked for beside the program and in the install's module folder: the build names
// it with the system's suffix for modules (vrtulnik-window.so, vrtulnik-window.dll).
inline constexpr const char* WindowModuleFile = VRTULNIK_WINDOW_MODULE_FILE;
// The module's entry point: a new window host for settings, nothing opened yet; the caller owns it.
inline constexpr const char* WindowModuleEntry = "VrtulnikMakeWindowHost";
using MakeWindowHostFunction = Host* (*)(WindowSettings settings);

}  // namespace platform
