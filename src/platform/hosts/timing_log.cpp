// SPDX-License-Identifier: MIT
#include "platform/hosts/timing_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

enum class NoteKind : std::uint8_t { Pause, Present };

struct Note {
    NoteKind Kind;
    std::int64_t Begin;  // nanoseconds on TimingClock
    std::int64_t End;
    std::int64_t Value;  // the pause asked for in ms; the pixels a present changed
};

std::int64_t Nanoseconds(TimingClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The notes stay in memory while the game runs, so that taking one never waits for the disk.
class TimingLog {
public:
    TimingLog() {
        const char* path = std::getenv("VRTULNIK_TIMING");
        if (path != nullptr && *path != '\0') {
            path_ = path;
            notes_.reserve(1 << 16);
        }
    }
    ~TimingLog() { Flush(); }
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

    bool On() const { return !path_.empty(); }

    void Add(const Note& note) { notes_.push_back(note); }

    // Each flush appends, so that a log flushed twice holds every note once.
    void Flush() {
        if (!On() || notes_.empty()) return;
        std::FILE* file = std::fopen(path_.c_str(), "a");
        if (file == nullptr) {
            std::fprintf(stderr, "vrtulnik: cannot write the timing log %s\n", path_.c_str());
            notes_.clear();
            return;
        }
        for (const Note& n : notes_) {
            std::fprintf(file, "%s %lld %lld %lld\n", n.Kind == NoteKind::Pause ? "pause" : "present",
                         static_cast<long long>(n.Begin), static_cast<long long>(n.End),
                         static_cast<long long>(n.Value));
        }
        std::fclose(file);
        notes_.clear();
    }

private:
    std::string path_;
    std::vector<Note> notes_;
};

TimingLog& Log() {
    static TimingLog log;
    return log;
}

// Read before main, so that the flag is settled before the first pause.
const bool timingOn = Log().On();

}  // namespace

bool TimingOn() {
    return timingOn;
}

void NotePause(std::uint16_t ms, TimingClock::time_point begin, TimingClock::time_point end) {
    if (!timingOn) return;
    Log().Add({NoteKind::Pause, Nanoseconds(begin), Nanoseconds(end), ms});
}

void NotePresent(TimingClock::time_point begin, TimingClock::time_point end, std::int64_t changedPixels) {
    if (!timingOn) return;
    Log().Add({NoteKind::Present, Nanoseconds(begin), Nanoseconds(end), changedPixels});
}

void FlushTimingLog() {
    if (timingOn) Log().Flush();
}

}  // namespace platform
