// SPDX-License-Identifier: MIT
#pragma once
// The player's screenshots: a new PNG file named for the time of day, never one that is already there, in
// the player's pictures folder.

#include <ctime>
#include <optional>
#include <string>

#include "platform/painter/framebuffer.hpp"
#include "system/user_folders.hpp"

namespace run {

// "vrtulnik-YYYYMMDD-HHMMSS.png" for the local time when; attempt 2 and later end "-2.png", "-3.png", ...
std::string ScreenshotName(const std::tm& when, int attempt);

// Writes screen as a PNG into directory dir (empty: the current one) under the first name of ScreenshotName
// for the local time now that no file has; the path written, or nothing with "PATH: why" in error.
std::optional<std::string> SaveScreenshot(const std::string& dir, const platform::Framebuffer& screen, std::time_t now,
                                          std::string& error);

// The folder the screenshot key saves into: sys::PicturesHome/Vrtulnik; nothing when that is unknown.
std::optional<std::string> ScreenshotFolder(const sys::Environment& env);

// Saves screen as SaveScreenshot does into ScreenshotFolder, made when missing, or into the current
// directory when the folder is unknown or the picture cannot be saved there; the path written, or nothing
// with every place's "PATH: why" in error.
std::optional<std::string> SavePlayerScreenshot(const platform::Framebuffer& screen, std::time_t now,
                                                const sys::Environment& env, std::string& error);

}  // namespace run
