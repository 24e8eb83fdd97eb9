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
#include "run/output_file.hpp"
#include "run/trace_verify.hpp"

namespace run {

// Ties a game to the run tools the command line asked for; each is optional.
class RunObserver : public game::Observer {
public:
    // Observes a run on adapter, which the trace's start record names.
    explicit RunObserver(platform::Adapter adapter) : adapter_(adapter) {}

    // The files are opened before the game starts, so that a bad path stops it early.
    // Writes the trace to path; false with "PATH: why" when the file cannot be made.
    bool OpenTrace(const std::string& path, std::string& error);
    // Checks every record against the trace at path; false with "PATH: why" when it cannot be read.
    bool LoadVerify(const std::string& path, std::string& error);
    // Writes the screen to path as PNG right after frame; a frame may have several.
    void AddShot(std::uint32_t frame, const std::string& path) { shots_.emplace(frame, path); }
    // Writes the screen to path as PNG after the report's wait.
    void SetScreenshot(const std::string& path) { screenshot_ = path; }
    // Also hands every record written to watcher (the page shows the trace as it grows).
    void SetWatcher(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

    // The records and screenshots of each moment of game::Observer.
    void OnStart(const game::Hra& hra) override;
    void OnFrame(const game::Hra& hra, std::uint32_t frame) override;
    void OnReport(const game::Hra& hra) override;
    void OnReportDone(const game::Hra& hra) override;

    // Writes the exit record and commits the trace; returns the exit code to end with.
    int Finish(int code);

private:
    // To the watcher, the trace and the verifier; the first difference found asks for a quit.
    void Emit(const std::string& record);
    // Whether a trace is written or checked: records, and the screen hashes in them, are made only then.
    bool WantsRecords() const { return trace_ != nullptr || verifier_ != nullptr; }
    // A file that cannot be written is reported, and the run goes on.
    void Screenshot(const std::string& path);

    platform::Adapter adapter_;
    std::unique_ptr<OutputFile> trace_;
    std::string tracePath_;
    std::unique_ptr<TraceVerifier> verifier_;
    std::multimap<std::uint32_t, std::string> shots_;
    std::optional<std::string> screenshot_;
    bool traceFailed_ = false;
    bool verifyFailed_ = false;
    std::function<void(std::string_view)> watcher_;
};

}  // namespace run
