// SPDX-License-Identifier: MIT
#include "run/outputs/recording_output.hpp"

#include "run/recordings/recording_info.hpp"
#include "texts/catalogue.hpp"

namespace run {

// Hands each moment of the run to one Recorder, which does the writing: opened, started, told of
// every frame's end and finished.
void RecordingOutput::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    outputs.push_back({"--record", path_, path_, FileUse::Recording});
}

bool RecordingOutput::Open(std::string& error) {
    // The handler holds this, so the output must stay at its address while the recorder can still
    // fail.
    recorder_.OnFailure([this](int code, const std::string& line) { Lose(code, line, std::string(texts::Tr("the recording"))); });
    return recorder_.Open(path_, error);
}

void RecordingOutput::Begin(const RunBegins& begins) {
    recorder_.Start(begins.Seed, begins.Adapter, begins.Origin);
}

void RecordingOutput::OnFrame(const game::Hra&, std::uint64_t) {
    recorder_.FrameEnded();
}

void RecordingOutput::OnReport(const game::Hra& hra) {
    recorder_.Report(FiguresOf(hra));
}

int RecordingOutput::Finish(int code) {
    recorder_.Finish(code);
    // Returned as it came: a recording that failed does not change the program's exit code.
    return code;
}

}  // namespace run
