// SPDX-License-Identifier: MIT
#include "run/outputs/run_outputs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/quit.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {
// 128 + SIGPIPE: what a shell expects of a writer whose pipe's reader went away.
constexpr int ClosedPipeExit = 141;
}  // namespace

RunOutputs::RunOutputs(RunOutputs&& other) noexcept
    : listed_(std::move(other.listed_)),
      inTurn_(std::move(other.inTurn_)),
      inputs_(std::move(other.inputs_)),
      files_(std::move(other.files_)),
      watching_(std::exchange(other.watching_, false)),
      endWhenGone_(other.endWhenGone_) {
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
    // Here, not at Add: RunOutputs has moved to where it stays by now, and no output writes before it begins.
    for (Output* output : inTurn_)
        output->OnLoss([this](Output&, int code, const std::string& line, const std::string& what) {
            Lost(code, line, what);
        });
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

void RunOutputs::OnGoneLive(const platform::GoneLive& note) {
    for (Output* output : inTurn_) output->OnGoneLive(note);
}

std::optional<std::string> RunOutputs::KeptGame() const {
    for (const auto& output : listed_)
        if (std::optional<std::string> kept = output->KeptAs()) return kept;
    return std::nullopt;
}

int RunOutputs::Finish(int code) {
    StopWatching();
    for (Output* output : inTurn_) code = output->Finish(code);
    if (everyOutputGone_ && closedPipe_) code = ClosedPipeExit;
    return code;
}

void RunOutputs::Lost(int code, const std::string& line, const std::string& what) {
    if (code == EPIPE) closedPipe_ = true;
    const bool everyGone =
        endWhenGone_ && std::all_of(listed_.begin(), listed_.end(), [](const auto& o) { return o->LostWith() != 0; });
    if (!everyGone) {
        std::fprintf(stderr, "%s\n",
                     texts::Format(texts::Tr("vrtulnik: %s; the game goes on without %s"), {line, what}).c_str());
        return;
    }
    // Nobody watches a headless game: with nothing left to write, playing on would only spend the machine.
    std::fprintf(stderr, "%s\n",
                 texts::Format(texts::Tr("vrtulnik: %s; without %s no output is left, so the game ends"), {line, what})
                     .c_str());
    everyOutputGone_ = true;
    platform::RequestQuit();
}

void RunOutputs::StopWatching() {
    if (!watching_) return;
    watching_ = false;
    for (Output* output : inTurn_) platform::RemovePresentWatcher(output->Presents());
}

}  // namespace run
