#include "run/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/png.hpp"

namespace run {

namespace {
// Enough for a burst of screenshots within one second; past that something else is wrong.
constexpr int MaxAttempts = 1000;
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

}  // namespace run
