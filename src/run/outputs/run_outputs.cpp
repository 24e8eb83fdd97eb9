// SPDX-License-Identifier: MIT
#include "run/outputs/run_outputs.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace run {

RunOutputs::RunOutputs(RunOutputs&& other) noexcept
    : listed_(std::move(other.listed_)),
      inTurn_(std::move(other.inTurn_)),
      inputs_(std::move(other.inputs_)),
      files_(std::move(other.files_)),
      watching_(std::exchange(other.watching_, false)) {
    other.listed_.clear();
    other.inTurn_.clear();
}

RunOutputs::~RunOutputs() {
    StopWatching();
}

void RunOutputs::Add(std::unique_ptr<Output> output) {
    Output* const added = output.get();
    listed_.push_back(std::move(output));
    // After every output of its turn or an earlier one, before those of a later turn.
    inTurn_.push_back(added);
    for (std::size_t i = inTurn_.size() - 1; i > 0 && inTurn_[i - 1]->TakesTurn() > added->TakesTurn(); --i)
        std::swap(inTurn_[i - 1], inTurn_[i]);
}

bool RunOutputs::ReadInputs(std::string& error) {
    for (Output* output : inTurn_)
        if (!output->ReadInputs(error)) return false;
    return true;
}

bool RunOutputs::CheckNames(std::string& error) {
    // Every input comes before every output, so that an output that is an input is named as such.
    files_.clear();
    for (const NamedFile& input : inputs_) files_.push_back(input);
    std::vector<NamedFile> outputs;
    for (const auto& output : listed_) output->NameFiles(files_, outputs);
    for (NamedFile& output : outputs) files_.push_back(std::move(output));
    return CheckNamedFiles(files_, error);
}

bool RunOutputs::WritesToStandardOutput() const {
    return run::WritesToStandardOutput(files_);
}

bool RunOutputs::Open(std::string& error) {
    for (Output* output : inTurn_)
        if (!output->Open(error)) return false;
    return true;
}

bool RunOutputs::DescribesRun() const {
    return std::any_of(listed_.begin(), listed_.end(), [](const auto& o) { return o->DescribesRun(); });
}

bool RunOutputs::LetTimeGoBack() const {
    return std::all_of(listed_.begin(), listed_.end(), [](const auto& o) { return o->LetsTimeGoBack(); });
}

void RunOutputs::Begin(const RunBegins& begins) {
    for (Output* output : inTurn_) output->Begin(begins);
    for (Output* output : inTurn_) platform::AddPresentWatcher(output->Presents());
    watching_ = true;
}

void RunOutputs::OnStart(const game::Hra& hra) {
    for (Output* output : inTurn_) output->OnStart(hra);
}

void RunOutputs::OnFrame(const game::Hra& hra, std::uint64_t frame) {
    for (Output* output : inTurn_) output->OnFrame(hra, frame);
}

void RunOutputs::OnReport(const game::Hra& hra) {
    for (Output* output : inTurn_) output->OnReport(hra);
}

void RunOutputs::OnReportDone(const game::Hra& hra) {
    for (Output* output : inTurn_) output->OnReportDone(hra);
}

void RunOutputs::OnSeek(const platform::SeekNote& note) {
    for (Output* output : inTurn_) output->OnSeek(note);
}

int RunOutputs::Finish(int code) {
    StopWatching();
    for (Output* output : inTurn_) code = output->Finish(code);
    return code;
}

void RunOutputs::StopWatching() {
    if (!watching_) return;
    watching_ = false;
    for (Output* output : inTurn_) platform::RemovePresentWatcher(output->Presents());
}

}  // namespace run
