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

// What the command line says about the window.
struct WindowSettings {
    int Scale = 0;            // 0: the largest integer scale that fits the desktop
    bool Fullscreen = false;  // start in desktop fullscreen
    bool Capture = false;     // capture the pointer even where it could be warped
    // A recording to play back; real input then only quits or works the machine's keys.
    std::optional<EventList> Playback;
    // Writes the screenshot key's picture of screen; the path written, or nothing with the reason in error.
    std::function<std::optional<std::string>(const Framebuffer& screen, std::string& error)> SaveScreenshot;
};

// The module's file name, looked for beside the program and in the install's module folder.
inline constexpr const char* WindowModuleFile = "vrtulnik-window.so";
// The module's entry point: a new window host for settings, nothing opened yet; the caller owns it.
inline constexpr const char* WindowModuleEntry = "VrtulnikMakeWindowHost";
using MakeWindowHostFunction = Host* (*)(WindowSettings settings);

}  // namespace platform
