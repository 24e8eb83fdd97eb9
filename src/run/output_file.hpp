#pragma once
// An output file that appears under its name only when complete: written to a temporary, then renamed.

#include <cstdio>
#include <string>
#include <string_view>

namespace run {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary of a file that was never committed; the final name is left as it was.
    ~OutputFile();

    // Starts the file: a temporary beside path; false with "PATH: why" when it cannot be made there.
    bool Open(const std::string& path, std::string& error);
    // Appends text; false once any write has failed (the failure is reported again by Commit).
    bool Write(std::string_view text);
    // Finishes the file and puts it under its name; false with "PATH: why", leaving the name untouched.
    bool Commit(std::string& error);
    // Drops the file without touching its final name.
    void Abandon();
    // True between a successful Open and Commit or Abandon.
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temporary_;  // empty when writing in place (a device or a pipe)
    int failure_ = 0;        // errno of the first failed write
};

// True when path could be written now: its temporary is made and dropped again, nothing else is touched;
// false with "PATH: why" as Open gives it.
bool CanWrite(const std::string& path, std::string& error);

}  // namespace run
