// SPDX-License-Identifier: MIT
#pragma once
// One thing a run writes (the trace, the recording, a screenshot, the shots, a clip), with the life every
// output has: its names checked with all the others, opened, shown the game as it goes, finished, or
// dropped unwritten when it is destroyed unfinished. RunOutputs (run_outputs.hpp) leads them through it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/observer.hpp"
#include "platform/adapter.hpp"
#include "platform/live_play.hpp"
#include "platform/present_watch.hpp"
#include "platform/restart.hpp"
#include "run/files/named_files.hpp"
#include "run/recordings/recording_info.hpp"

namespace run {

// When an output takes its turn at opening, at each moment of the game and at finishing; outputs of one
// turn go in the order they were listed. The names are checked in the listed order alone.
enum class Turn {
    First,   // before every other: a clip, which a build without its format refuses before any output is begun
    InTurn,  // in the list's order
    Last,    // after every other: the recording, which ends with the code the program ends with
};

// What the outputs learn as the game begins.
struct RunBegins {
    std::uint64_t Seed = 0;  // the seed in use
    platform::Adapter Adapter = platform::Adapter::Vga;
    RecordingOrigin Origin;  // where, how and when the run was started, for an output that describes it
};

// An output of the run; each moment of the game reaches it through game::Observer, which does nothing
// unless it is overridden.
class Output : public game::Observer {
public:
    // What is told when an output has failed for good: the output, the failure's code (errno), the line that
    // says what failed ("PATH: cannot write the trace") and what the game would go on without ("it").
    using LossHandler = std::function<void(Output& output, int code, const std::string& line, const std::string& what)>;

    // Who is told of a loss from now on; without one, the line is printed with "; the game goes on without ...".
    void OnLoss(LossHandler handler) { onLoss_ = std::move(handler); }
    // The code of the failure that ended it, or 0 while it writes or has yet to write.
    int LostWith() const { return lostWith_; }

    // Adds the files it reads (before any output is opened) to inputs and those it writes to outputs.
    virtual void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const = 0;
    // Its turn; InTurn unless it says otherwise.
    virtual Turn TakesTurn() const { return Turn::InTurn; }
    // Reads what it needs of its inputs, before any output is opened; false with "PATH: why".
    virtual bool ReadInputs(std::string& error) {
        (void)error;
        return true;
    }
    // Opens what it writes; false with the line to print after "vrtulnik: ".
    virtual bool Open(std::string& error) {
        (void)error;
        return true;
    }
    // Whether it writes where and how the run was started (RunBegins::Origin), which is then worked out.
    virtual bool DescribesRun() const { return false; }
    // The game is about to begin.
    virtual void Begin(const RunBegins& begins) { (void)begins; }
    // What sees the presents for it from Begin to Finish; nullptr for an output that does not watch them.
    virtual platform::PresentWatcher* Presents() { return nullptr; }
    // Whether a playback may seek back, running the game again from its start, while it is written: an
    // output written as the run goes would go back in time.
    virtual bool LetsTimeGoBack() const { return true; }
    // A playback's seek (platform/restart.hpp).
    virtual void OnSeek(const platform::SeekNote& note) { (void)note; }
    // A playback that has gone live (platform/live_play.hpp).
    virtual void OnGoneLive(const platform::GoneLive& note) { (void)note; }
    // Ends it after the game, once the presents are no longer watched; the code to end the program with:
    // code, or the output's own verdict on the run.
    virtual int Finish(int code) { return code; }
    // After Finish: the kept game's file, whole under its name, for the one output that keeps the game.
    virtual std::optional<std::string> KeptAs() const { return std::nullopt; }

    // The moments of the game, each nothing unless overridden.
    void OnStart(const game::Hra&) override {}
    void OnFrame(const game::Hra&, std::uint64_t) override {}
    void OnReport(const game::Hra&) override {}
    void OnReportDone(const game::Hra&) override {}

protected:
    // Says that what it writes has failed for good with code, as line tells; what names it for the message.
    void Lose(int code, const std::string& line, const std::string& what);

private:
    LossHandler onLoss_;
    int lostWith_ = 0;
};

}  // namespace run
