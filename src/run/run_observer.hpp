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

class RunObserver : public game::Observer {
public:
    RunObserver(platform::Adapter adapter, std::uint64_t seed) : adapter_(adapter), seed_(seed) {}

    // Each is optional; the files are opened before the game starts so a bad path stops it early.
    bool OpenTrace(const std::string& path, std::string& error);
    bool LoadVerify(const std::string& path, std::string& error);
    void AddShot(std::uint32_t frame, const std::string& path) { shots_.emplace(frame, path); }
    void SetScreenshot(const std::string& path) { screenshot_ = path; }
    // Also hands every record written to watcher (the page shows the trace as it grows).
    void SetWatcher(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

    void OnStart(const game::Hra& hra) override;
    void OnFrame(const game::Hra& hra, std::uint32_t frame) override;
    void OnReport(const game::Hra& hra) override;
    void OnReportDone(const game::Hra& hra) override;

    // Writes the exit record and commits the trace; returns the exit code to end with.
    int Finish(int code);

private:
    void Emit(const std::string& record);
    bool WantsRecords() const { return trace_ != nullptr || verifier_ != nullptr; }
    void Screenshot(const std::string& path);

    platform::Adapter adapter_;
    std::uint64_t seed_;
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
