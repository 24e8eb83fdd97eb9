// SPDX-License-Identifier: MIT
#pragma once
// The machine's view of a run: writes the trace, checks it against an earlier one, takes screenshots.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "game/observer.hpp"
#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "platform/restart.hpp"
#include "run/files/output_file.hpp"
#include "run/trace/trace_verify.hpp"

namespace run {

// Ties a game to the run tools the command line asked for; each is optional.
class RunObserver : public game::Observer {
public:
    // Observes a run on adapter, which the trace's start record names.
    explicit RunObserver(platform::Adapter adapter) : adapter_(adapter) {}

    // The files are opened before the game starts, so that a bad path stops it early.
    // Writes the trace to path; false with "PATH: why" when the file cannot be made.
    bool OpenTrace(const std::string& path, std::string& error);
    // Checks every record against the trace at path, read as the run goes; false with "PATH: why" when it
    // cannot be opened or its first record read.
    bool OpenVerify(const std::string& path, std::string& error);
    // The events the run plays: a quit among them stands in for whatever quit the recorded game (see Finish).
    void SetScript(const platform::EventList& events);
    // Writes the screen to path as PNG right after frame; a frame may have several.
    void AddShot(std::uint64_t frame, const std::string& path) { shots_.emplace(frame, path); }
    // Writes the screen to path as PNG after the report's wait.
    void SetScreenshot(const std::string& path) { screenshot_ = path; }
    // Also hands every record written to watcher (the page shows the trace as it grows).
    void SetWatcher(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

    // The records and screenshots of each moment of game::Observer.
    void OnStart(const game::Hra& hra) override;
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    void OnReport(const game::Hra& hra) override;
    void OnReportDone(const game::Hra& hra) override;
    // A playback's seek: what its unseen run plays is not written (nor a game run again from its start); the
    // landing writes a seek record.
    void OnSeek(const platform::SeekNote& note);

    // Checks the exit record (a scripted quit agrees with any clean quit's code in the reference), writes it
    // and commits the trace, and names each shot the game ended before; returns the exit code to end with:
    // 3 when the reference differs, 2 when it could not be read, else code.
    int Finish(int code);

private:
    // Where the check stands: going on, or stopped by a difference or by a reference that cannot be read on.
    enum class Verifying { Going, Differs, Unreadable };

    // To the watcher, the trace and the verifier; the first difference, or a reference that cannot be read
    // on, asks for a quit.
    void Emit(const std::string& record);
    // Notes the verifier's verdict and prints its line when the run may not go on.
    void Judge(Verdict verdict, const std::string& message);
    // Whether this run's quit came from the script's quit: the stand-in for whatever quit the recorded game.
    bool QuitWasScripted() const;
    // Whether a trace is written or checked: records, and the screen hashes in them, are made only then.
    bool WantsRecords() const { return trace_ != nullptr || verifier_ != nullptr; }
    // A file that cannot be written is reported, and the run goes on.
    void Screenshot(const std::string& path);

    platform::Adapter adapter_;
    std::unique_ptr<OutputFile> trace_;
    std::string tracePath_;
    std::unique_ptr<TraceVerifier> verifier_;
    Verifying verifying_ = Verifying::Going;
    std::optional<std::uint64_t> scriptQuitAt_;
    std::multimap<std::uint64_t, std::string> shots_;
    std::optional<std::string> screenshot_;
    bool traceFailed_ = false;
    bool started_ = false;
    bool seeking_ = false;
    std::function<void(std::string_view)> watcher_;
};

}  // namespace run
