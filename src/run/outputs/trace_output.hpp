// SPDX-License-Identifier: MIT
#pragma once
// The trace of a run (--trace) and its check against an earlier one (--verify): one output, as both are
// made of the same records.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "run/files/output_file.hpp"
#include "run/outputs/output.hpp"
#include "run/trace/trace_verify.hpp"

namespace run {

// Writes the trace, checks it against a reference, or both.
class TraceOutput final : public Output {
public:
    // A trace of a run on adapter, which its start record names, written to tracePath ("-" for the standard
    // output) and checked against verifyPath, either of which may be missing; script is the events the run
    // plays: a quit among them stands in for whatever quit the recorded game (see Finish).
    TraceOutput(platform::Adapter adapter, std::optional<std::string> tracePath, std::optional<std::string> verifyPath,
                const platform::EventList& script = {});
    // Also hands every record written to watcher (the page shows the trace as it grows).
    void SetWatcher(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

    // --verify is read, --trace written.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // Opens the reference and reads its first record; false with "PATH: why".
    bool ReadInputs(std::string& error) override;
    // Makes the trace's file; false with "PATH: why".
    bool Open(std::string& error) override;

    // The records of each moment of the game.
    void OnStart(const game::Hra& hra) override;
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    void OnReport(const game::Hra& hra) override;
    // A playback's seek: what its unseen run plays is not written (nor a game run again from its start); the
    // landing writes a seek record.
    void OnSeek(const platform::SeekNote& note) override;

    // Checks the exit record (a scripted quit agrees with any clean quit's code in the reference), writes it
    // and commits the trace; returns the exit code to end with: 3 when the reference differs, 2 when it could
    // not be read, else code.
    int Finish(int code) override;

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

    platform::Adapter adapter_;
    std::optional<std::string> traceGiven_;  // as the command line gave it
    std::optional<std::string> tracePath_;   // the path written
    std::optional<std::string> verifyPath_;
    std::unique_ptr<OutputFile> trace_;
    std::string traceShown_;  // the trace's name in messages
    std::unique_ptr<TraceVerifier> verifier_;
    Verifying verifying_ = Verifying::Going;
    std::optional<std::uint64_t> scriptQuitAt_;
    bool traceFailed_ = false;
    bool started_ = false;
    bool seeking_ = false;
    std::function<void(std::string_view)> watcher_;
};

}  // namespace run
