// SPDX-License-Identifier: MIT
#pragma once
// The outputs a run was asked for, led together through their life: the inputs all read before any output
// is opened, every name checked before the first is opened, and each output in its turn after that.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/observer.hpp"
#include "platform/restart.hpp"
#include "run/files/named_files.hpp"
#include "run/outputs/output.hpp"

namespace run {

// The run's outputs, in the order their names are checked; each step goes by Turn.
class RunOutputs final : public game::Observer {
public:
    RunOutputs() = default;
    // Takes other's outputs; other is left with none.
    RunOutputs(RunOutputs&& other) noexcept;
    RunOutputs& operator=(RunOutputs&&) = delete;
    // An output destroyed unfinished is dropped: nothing is left under its name, nobody watches for it.
    ~RunOutputs() override;

    // Adds output after those added before.
    void Add(std::unique_ptr<Output> output);
    // Adds a file the run itself reads (the script), checked before every output's.
    void AddInput(NamedFile input) { inputs_.push_back(std::move(input)); }

    // Reads every output's inputs; false with "PATH: why" for the first that cannot be read.
    bool ReadInputs(std::string& error);
    // Checks the run's own inputs, then every output's inputs and outputs, together (named_files.hpp); false
    // with the line to print after "vrtulnik: ".
    bool CheckNames(std::string& error);
    // After CheckNames: whether an output writes into the standard output, which the console then leaves.
    bool WritesToStandardOutput() const;
    // Opens each in its turn; false with the first failure's line to print after "vrtulnik: ".
    bool Open(std::string& error);
    // Whether one of them writes where and how the run was started (RunBegins::Origin).
    bool DescribesRun() const;
    // Whether a playback may seek back while they are written.
    bool LetTimeGoBack() const;
    // From Begin on, a run whose every output has failed for good ends at once, as nobody watches it (a
    // headless run); Finish then ends the program with 141 (128 + SIGPIPE, as a shell expects) when one of
    // them met a closed pipe.
    void EndWhenEveryOutputIsGone() { endWhenGone_ = true; }
    // Tells each in its turn that the game begins, and from then on shows the presents to those that
    // watch them, and hears of every output's loss.
    void Begin(const RunBegins& begins);

    // Each moment of the game, and each seek, to every output in its turn.
    void OnStart(const game::Hra& hra) override;
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    void OnReport(const game::Hra& hra) override;
    void OnReportDone(const game::Hra& hra) override;
    void OnSeek(const platform::SeekNote& note);
    void OnGoneLive(const platform::GoneLive& note);

    // Stops showing the presents, then finishes each in its turn, handing on the code; returns the code the
    // program ends with.
    int Finish(int code);
    // After Finish: the file the game was kept in, if it was.
    std::optional<std::string> KeptGame() const;

private:
    // Stops every watcher of presents that Begin set.
    void StopWatching();
    // One output failed for good: says so, and ends the game when it was the last.
    void Lost(int code, const std::string& line, const std::string& what);

    std::vector<std::unique_ptr<Output>> listed_;  // in the order the names are checked
    std::vector<Output*> inTurn_;                  // the same, in their turn
    std::vector<NamedFile> inputs_;                // the run's own inputs
    std::vector<NamedFile> files_;                 // every name, as CheckNames checked them
    bool watching_ = false;
    bool endWhenGone_ = false;
    bool everyOutputGone_ = false;  // the game was ended as every output had failed
    bool closedPipe_ = false;       // one of them met a pipe its reader had closed
};

}  // namespace run
