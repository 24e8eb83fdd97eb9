// SPDX-License-Identifier: MIT
#pragma once
// The kept game: a game played live in the window is recorded, as --record records it, into the folder of
// kept games, under the time it started. A playback that goes live (a take-over, a resume) is kept from then
// on, the events it played first included.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/outputs/output.hpp"
#include "run/recordings/recorder.hpp"

namespace run {

// What the game kept is.
struct KeepRequest {
    std::optional<std::string> Folder;  // the folder of kept games; nothing when the system names none
    bool FromGoingLive = false;         // a playback: kept only once it goes live
    std::string PlayedFile;             // a take-over: the played file's name (no folder), for its note
    std::optional<std::string> Replaces;  // a resume: the unfinished recording it continues
};

class KeptGameOutput final : public Output {
public:
    explicit KeptGameOutput(KeepRequest request) : request_(std::move(request)) {}

    // Its name is its own, chosen when the game starts: nothing of the command line's to check.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // Last, as --record: it ends with the code the program ends with.
    Turn TakesTurn() const override { return Turn::Last; }
    // Its comments say where, how and when the game was played.
    bool DescribesRun() const override { return true; }
    // Starts the kept file, unless it waits for the playback to go live; a file that cannot be made is one
    // warning, and the game goes on.
    void Begin(const RunBegins& begins) override;
    // A live game's recording cannot take back what it has written; a playback is kept only once it is live,
    // after which it seeks no more.
    bool LetsTimeGoBack() const override { return request_.FromGoingLive; }
    // The game has begun: a run whose graphics never started has no game to keep.
    void OnStart(const game::Hra& hra) override { (void)hra, started_ = true; }
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    void OnReport(const game::Hra& hra) override;
    // The playback has gone live: the kept file starts now, with what was played and the note that says so.
    void OnGoneLive(const platform::GoneLive& note) override;
    // Ends and commits the file of a game that began (a file of none is dropped), and removes the unfinished recording a resume continued, when it was kept.
    int Finish(int code) override;
    // The kept file, once it is committed.
    std::optional<std::string> KeptAs() const override { return committed_; }

private:
    // Opens the file for the game started at origin.Started and starts it with before's events.
    void Start(const RecordingOrigin& origin, const platform::EventList& before);
    // Says once that the game is not kept.
    void Warn(const std::string& why);

    KeepRequest request_;
    RunBegins begins_;
    Recorder recorder_;
    std::optional<std::string> path_;       // while recording: the file as it will be named when whole
    std::optional<std::string> committed_;  // once whole
    bool started_ = false;
};

}  // namespace run
