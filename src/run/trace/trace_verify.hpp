// SPDX-License-Identifier: MIT
#pragma once
// --verify: this run's trace compared, record by record, with one written before, which is read as the run
// goes, one line at a time, so that memory stays flat however long the reference is.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "run/trace/json_fields.hpp"

namespace run {

// What a comparison found: the records agree, they differ (exit 3), or the reference cannot be read (exit 2).
enum class Verdict { Same, Differs, Unreadable };

// Holds the reference open and its current record.
class TraceVerifier {
public:
    // The longest line a reference may hold: a frame record is a few kB, so a longer line is no trace
    // (a device that never ends its line, a file given by mistake) and is not read into memory whole.
    static constexpr std::size_t MaxLine = std::size_t{1} << 20;

    TraceVerifier() = default;
    TraceVerifier(const TraceVerifier&) = delete;
    TraceVerifier& operator=(const TraceVerifier&) = delete;
    // Closes the reference.
    ~TraceVerifier();

    // Opens the reference and reads its first record; false with "PATH: why" when either fails.
    bool Open(const std::string& path, std::string& error);
    // Compares this run's next record; on Differs message is "verify: ...", on Unreadable "PATH: why".
    Verdict Check(std::string_view record, std::string& message);
    // Compares this run's exit record with code, then requires the reference to end there. quitScripted: this
    // run's quit was a script's quit, which stands in for whatever quit the recorded game, so a reference code
    // of any clean quit (0, or 128 + n for a signal n from 1 to 64) agrees with this run's 0.
    Verdict CheckExit(int code, bool quitScripted, std::string& message);

private:
    enum class Line { Read, End, Fault };
    // The next line into line_, without its line end; on Fault, message says why.
    Line ReadLine(std::string& message);
    // Moves to the reference's next record (blank lines skipped), or to its end; false on a fault.
    bool Advance(std::string& message);
    // "PATH:LINE: what", for a fault in the current line.
    std::string LineFault(std::string_view what) const;

    std::FILE* file_ = nullptr;
    std::string path_;  // as messages show it
    std::vector<char> buffer_;
    std::size_t bufferPos_ = 0;
    std::size_t bufferEnd_ = 0;
    bool eof_ = false;
    std::string line_;  // the reference's current record, unless atEnd_
    bool atEnd_ = false;
    std::uint64_t lineNumber_ = 0;
    std::uint64_t records_ = 0;  // this run's records compared so far
    std::vector<JsonField> expected_;
    std::vector<JsonField> actual_;
};

}  // namespace run
