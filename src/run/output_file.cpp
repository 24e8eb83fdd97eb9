#include "run/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace run {

namespace {

std::string Why(const std::string& path, std::string_view what, int code) {
    return path + ": " + std::string(what) + ": " + std::strerror(code);
}

}  // namespace

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const std::string& path, std::string& error) {
    Abandon();
    if (path.empty()) {
        error = "an empty file name cannot be written";
        return false;
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = path + ": is a directory";
        return false;
    }

    int fd = -1;
    std::string temporary;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe (/dev/null, /dev/stdout) is written in place: renaming a regular file over it
        // would replace the device itself.
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = Why(path, "cannot write", errno);
            return false;
        }
    } else {
        // The temporary lives beside the final name so that the rename stays within one file system.
        // A stale one left by a crashed run of the same process id is stepped around, never reused.
        const std::string base = path + ".tmp." + std::to_string(::getpid());
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temporary = attempt == 0 ? base : base + "." + std::to_string(attempt);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd < 0 && errno != EEXIST) {
                error = Why(path, "cannot create", errno);
                return false;
            }
        }
        if (fd < 0) {
            error = Why(path, "cannot create", EEXIST);
            return false;
        }
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int code = errno;
        ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        error = Why(path, "cannot create", code);
        return false;
    }
    path_ = path;
    temporary_ = std::move(temporary);
    failure_ = 0;
    return true;
}

bool OutputFile::Write(std::string_view text) {
    if (!file_ || failure_ != 0) return false;
    if (text.empty()) return true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        failure_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (!file_) {
        error = (path_.empty() ? std::string("output file") : path_) + ": not open for writing";
        return false;
    }
    // Buffered data meets a full disk only here, so the flush and the close are checked like any write.
    errno = 0;
    if (std::fflush(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
    if (std::ferror(file_) && failure_ == 0) failure_ = EIO;
    errno = 0;
    if (std::fclose(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
    file_ = nullptr;

    if (failure_ == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0)
        failure_ = errno;
    const bool ok = failure_ == 0;
    if (!ok) {
        error = Why(path_, "cannot write", failure_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    failure_ = 0;
    return ok;
}

void OutputFile::Abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    failure_ = 0;
}

bool CanWrite(const std::string& path, std::string& error) {
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
        // Opening a pipe to probe it would wait for its reader and then hand it an early end.
        if (::access(path.c_str(), W_OK) == 0) return true;
        error = Why(path, "cannot write", errno);
        return false;
    }
    OutputFile probe;
    if (!probe.Open(path, error)) return false;
    probe.Abandon();
    return true;
}

}  // namespace run
