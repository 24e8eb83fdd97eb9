// SPDX-License-Identifier: MIT
#include "run/images/screenshot_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "run/files/plain_text.hpp"
#include "run/images/png.hpp"
#include "system/clock.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {
// Enough for a burst of screenshots within one second; past that something else is wrong.
constexpr int MaxAttempts = 1000;

// The folder the player's screenshots get, below the pictures folder: apart from the player's own photos.
constexpr std::string_view OwnFolder = "Vrtulnik";

}  // namespace

std::string ScreenshotName(const std::tm& when, int attempt) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    std::string name = std::string("vrtulnik-") + stamp;
    if (attempt >= 2) name += "-" + std::to_string(attempt);
    return name + ".png";
}

std::optional<std::string> SaveScreenshot(const std::string& dir, const platform::Framebuffer& screen, std::time_t now,
                                          std::string& error) {
    std::tm local{};
    if (!sys::LocalTime(now, local)) {
        error = texts::Tr("screenshot: the local time is unknown");
        return std::nullopt;
    }
    const std::string prefix = dir.empty() ? std::string() : dir + "/";
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        const std::string path = prefix + ScreenshotName(local, attempt);
        // The name is taken with an exclusive create first: two players' screenshots (or two programs')
        // in the same second never land on one file. The PNG then replaces this empty placeholder.
        if (const int code = sys::CreateNew(path); code != 0) {
            if (code == EEXIST) continue;
            error = texts::Format(texts::Tr("%s: %s: %s"),
                                  {Printable(path, PathLimit), texts::Tr("cannot create"), texts::ErrorText(code)});
            return std::nullopt;
        }
        if (!WritePng(path, screen, error)) {
            sys::Remove(path);
            return std::nullopt;
        }
        return path;
    }
    error = texts::Format(texts::Tr("%s: every name up to this one is taken"),
                          {Printable(prefix + ScreenshotName(local, MaxAttempts), PathLimit)});
    return std::nullopt;
}

std::optional<std::string> ScreenshotFolder(const sys::Environment& env) {
    const std::optional<std::string> pictures = sys::PicturesHome(env);
    if (!pictures) return std::nullopt;
    return sys::JoinPath(*pictures, OwnFolder);
}

std::optional<std::string> SavePlayerScreenshot(const platform::Framebuffer& screen, std::time_t now,
                                                const sys::Environment& env, std::string& error) {
    std::string first;
    if (const std::optional<std::string> folder = ScreenshotFolder(env)) {
        std::string failed;
        if (const int code = sys::MakeFolders(*folder, 0777, failed); code != 0) {
            first = texts::Format(texts::Tr("%s: %s: %s"),
                                  {Printable(*folder, PathLimit), texts::Tr("cannot create"), texts::ErrorText(code)});
        } else if (std::optional<std::string> path = SaveScreenshot(*folder, screen, now, first)) {
            return path;
        }
    }
    // A picture in the current directory is better than none: the player is told where it went.
    std::string here;
    if (std::optional<std::string> path = SaveScreenshot("", screen, now, here)) return path;
    error = first.empty() ? here : first + "; " + here;
    return std::nullopt;
}

}  // namespace run
