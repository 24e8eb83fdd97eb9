// SPDX-License-Identifier: MIT
#pragma once
// The recording of a run: every input event the game receives, as a script that replays the same game.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "run/files/output_file.hpp"
#include "run/recordings/recording_info.hpp"

namespace run {

// Open before the run, Start once the seed is known, Finish after it; nothing is written before Start. Comment
// lines, which every reader of scripts skips, say where and when the game was played and how it ended.
// A regular file grows as NAME.part, whole frames at a time, and becomes NAME at Finish, so that a run that
// dies on the way leaves the recording of its frames so far.
class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // One that was started and never finished stops hearing the delivered events.
    ~Recorder();

    // Starts the file at path; false with "PATH: why" when it cannot be made there. A PATH.part that is there
    // (a recording a crash cut short) is kept aside as PATH.part.N, with one line on stderr saying where;
    // with Arrival::AsNewPart a name that is taken is refused instead (OutputFile::NameTaken).
    bool Open(const std::string& path, std::string& error, Arrival arrival = Arrival::AsItGoes);
    // Writes the header with the seed in use and the adapter and the origin's comments, the events the game
    // was given before (a playback's, when it goes live), then every event delivered from now on.
    void Start(std::uint64_t seed, platform::Adapter adapter, const RecordingOrigin& origin,
               const platform::EventList& before = {});
    // Whether the last Open failed only because the name was taken.
    bool NameTaken() const { return file_.NameTaken(); }
    // An event delivered, as its script line: it waits for its frame's end.
    void Heard(const std::string& line) { pending_ += line; }
    // Who is told, once, that the recording failed for good: the failure's code (errno) and the line that says
    // so ("PATH: cannot write: why"); without one, the line is printed with "; the game goes on without the
    // recording".
    void OnFailure(std::function<void(int code, const std::string& line)> told) { onFailure_ = std::move(told); }
    // Hands the events of the frame just ended to the file.
    void FrameEnded();
    // Keeps the figures of the report just drawn for the recording's end.
    void Report(const ReportFigures& figures) { report_ = figures; }
    // Stops recording, adds the quit the run ended with, if any, the report and the exit code the program
    // ends with, and the trailer, and commits the file; true when the file is whole under its name.
    bool Finish(int exitCode);

private:
    // After the first failed write nothing more is written, and the game goes on without the recording.
    void Write(const std::string& text);
    // Writes what the frame gathered and flushes it.
    void Drain();
    // Says once that the recording is lost.
    void Failed();

    OutputFile file_;
    std::string pending_;  // the events delivered since the last frame's end
    std::optional<ReportFigures> report_;
    bool failed_ = false;
    std::function<void(int code, const std::string& line)> onFailure_;
};

}  // namespace run
