// SPDX-License-Identifier: MIT
#pragma once
// The recording of a run (--record): the input as a script that replays the same game.

#include <string>
#include <vector>

#include "run/outputs/output.hpp"
#include "run/recordings/recorder.hpp"

namespace run {

// Records the run to a file, brought up to date at every frame's end.
class RecordingOutput final : public Output {
public:
    // A recording to path.
    explicit RecordingOutput(std::string path) : path_(std::move(path)) {}

    // --record, written as NAME.part until it is whole.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // Last: it ends with the code the program ends with, a failed --verify's included.
    Turn TakesTurn() const override { return Turn::Last; }
    // Starts the file; false with "PATH: why".
    bool Open(std::string& error) override;
    // Its comments say where, how and when the run was started.
    bool DescribesRun() const override { return true; }
    // Writes the header with the seed and the adapter in use, then every event delivered.
    void Begin(const RunBegins& begins) override;
    // A recording cannot take back what it has written.
    bool LetsTimeGoBack() const override { return false; }
    // The events of each frame reach the file at its end, so that a crash loses at most the frame under
    // way; the report's figures are kept for the end.
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    void OnReport(const game::Hra& hra) override;
    // Ends the recording with code, and returns it.
    int Finish(int code) override;

private:
    std::string path_;
    Recorder recorder_;
};

}  // namespace run
