// SPDX-License-Identifier: MIT
#include "run/images/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "run/files/make_folders.hpp"
#include "run/files/plain_text.hpp"
#include "run/images/png.hpp"

namespace run {

namespace {
// Enough for a burst of screenshots within one second; past that something else is wrong.
constexpr int MaxAttempts = 1000;

// The folder the player's screenshots get, below the pictures folder: apart from the player's own photos.
constexpr std::string_view OwnFolder = "Vrtulnik";

// Larger than any user-dirs.dirs; a larger file is not read past this.
constexpr std::size_t MaxLine = 4096;
constexpr int MaxLines = 1000;

bool Absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// folder with name below it, without a doubled slash where folder ends in one.
std::string Below(std::string folder, std::string_view name) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    if (!folder.ends_with('/')) folder += '/';
    return folder + std::string(name);
}

// The folder one line of user-dirs.dirs gives for XDG_PICTURES_DIR: the line is a shell assignment of a
// double-quoted path that is absolute or starts with $HOME, a backslash taking the next character as it is.
// Nothing for a line about something else, or one that is not of that form.
std::optional<std::string> PicturesLine(std::string_view line, const char* home) {
    constexpr std::string_view Name = "XDG_PICTURES_DIR";
    const auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with(Name)) return std::nullopt;
    line.remove_prefix(Name.size());
    skipBlanks();
    if (!line.starts_with('=')) return std::nullopt;
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with('"')) return std::nullopt;
    line.remove_prefix(1);
    std::string path;
    if (line.starts_with("$HOME")) {
        line.remove_prefix(5);
        if (!line.empty() && line.front() != '/' && line.front() != '"') return std::nullopt;
        if (!Absolute(home)) return std::nullopt;
        path = home;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    for (std::size_t i = 0;; ++i) {
        if (i >= line.size()) return std::nullopt;  // no closing quote
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        path += line[i];
    }
    return path;
}

// The next line of file without its line end, false at the end of the file. A longer line than MaxLine
// is kept only to one byte more, which is enough to tell it is too long.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = std::getc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(file))
        if (line.size() <= MaxLine) line += static_cast<char>(c);
    return true;
}

// XDG_PICTURES_DIR from CONFIG/user-dirs.dirs, where the desktop keeps the folders it names for the
// player in the player's language; the last line that gives it counts, as when a shell reads the file.
std::optional<std::string> PicturesFromUserDirs(const Environment& env) {
    const std::optional<std::string> config = ConfigHome(env);
    if (!config) return std::nullopt;
    std::FILE* file = std::fopen(Below(*config, "user-dirs.dirs").c_str(), "re");
    if (file == nullptr) return std::nullopt;
    std::optional<std::string> found;
    std::string line;
    for (int count = 0; count < MaxLines && ReadLine(file, line); ++count) {
        if (line.size() > MaxLine) continue;
        if (std::optional<std::string> path = PicturesLine(line, env("HOME"))) found = std::move(path);
    }
    std::fclose(file);
    return found;
}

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
    if (localtime_r(&now, &local) == nullptr) {
        error = "screenshot: the local time is unknown";
        return std::nullopt;
    }
    const std::string prefix = dir.empty() ? std::string() : dir + "/";
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        const std::string path = prefix + ScreenshotName(local, attempt);
        // The name is taken with an exclusive create first: two players' screenshots (or two programs')
        // in the same second never land on one file. The PNG then replaces this empty placeholder.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = path + ": cannot create: " + std::strerror(errno);
            return std::nullopt;
        }
        ::close(fd);
        if (!WritePng(path, screen, error)) {
            ::unlink(path.c_str());
            return std::nullopt;
        }
        return path;
    }
    error = prefix + ScreenshotName(local, MaxAttempts) + ": every name up to this one is taken";
    return std::nullopt;
}

std::optional<std::string> PicturesHome(const Environment& env) {
    if (const char* pictures = env("XDG_PICTURES_DIR"); Absolute(pictures)) return std::string(pictures);
    if (std::optional<std::string> pictures = PicturesFromUserDirs(env)) return pictures;
    if (const char* home = env("HOME"); Absolute(home)) return Below(home, "Pictures");
    return std::nullopt;
}

std::optional<std::string> ScreenshotFolder(const Environment& env) {
    const std::optional<std::string> pictures = PicturesHome(env);
    if (!pictures) return std::nullopt;
    return Below(*pictures, OwnFolder);
}

std::optional<std::string> SavePlayerScreenshot(const platform::Framebuffer& screen, std::time_t now,
                                                const Environment& env, std::string& error) {
    std::string first;
    if (const std::optional<std::string> folder = ScreenshotFolder(env)) {
        std::string failed;
        if (!MakeFolders(*folder, 0777, failed)) {
            first = Printable(*folder, PathLimit) + ": cannot create: " + std::strerror(errno);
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
