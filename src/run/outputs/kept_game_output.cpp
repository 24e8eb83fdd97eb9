// SPDX-License-Identifier: MIT
#include "run/outputs/kept_game_output.hpp"

#include <cstdio>
#include <ctime>

#include "run/files/plain_text.hpp"
#include "run/recordings/recording_info.hpp"
#include "run/scores/kept_name.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

// Whether path names a file of folder: the folder as the system resolves it, so that two spellings of one
// folder are the same.
bool InFolder(const std::string& path, const std::string& folder) {
    const std::optional<std::string> there = sys::RealFolder(std::string(sys::FolderOf(path)));
    const std::optional<std::string> kept = sys::RealFolder(folder);
    return there && kept && *there == *kept;
}

}  // namespace

void KeptGameOutput::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>&) const {}

void KeptGameOutput::Begin(const RunBegins& begins) {
    begins_ = begins;
    if (!request_.FromGoingLive) Start(begins.Origin, {});
}

void KeptGameOutput::OnGoneLive(const platform::GoneLive& note) {
    if (!request_.FromGoingLive || path_ || committed_) return;
    RecordingOrigin origin = begins_.Origin;
    // The kept game starts now, by the wall clock: its name and its date say when it was taken on.
    origin.Started = std::time(nullptr);
    if (note.Why == platform::LiveReason::Resumed)
        origin.ResumedAt = note.Frame;
    else
        origin.TakenOver = TakenOverNote{request_.PlayedFile, note.Frame};
    Start(origin, note.Played);
}

void KeptGameOutput::Start(const RecordingOrigin& origin, const platform::EventList& before) {
    if (!request_.Folder) {
        Warn(std::string(texts::Tr("the system names no state folder (set HOME or XDG_STATE_HOME)")));
        return;
    }
    std::string error;
    path_ = OpenKeptGame(recorder_, *request_.Folder, origin.Started, error);
    if (!path_) {
        Warn(error);
        return;
    }
    recorder_.OnFailure([this](int code, const std::string& line) {
        Lose(code, line, std::string(texts::Tr("keeping the game")));
    });
    recorder_.Start(begins_.Seed, begins_.Adapter, origin, before);
}

void KeptGameOutput::Warn(const std::string& why) {
    std::fprintf(stderr, "%s\n",
                 texts::Format(texts::Tr("vrtulnik: %s; the game goes on without keeping it"), {why}).c_str());
}

void KeptGameOutput::OnFrame(const game::Hra&, std::uint64_t) {
    if (path_) recorder_.FrameEnded();
}

void KeptGameOutput::OnReport(const game::Hra& hra) {
    if (path_) recorder_.Report(FiguresOf(hra));
}

int KeptGameOutput::Finish(int code) {
    if (!path_) return code;
    // Dropped with the output, unwritten: the graphics stopped the run before any game.
    if (!started_) return code;
    if (recorder_.Finish(code)) {
        committed_ = path_;
        // The continued game holds every event of the one it came from: that one is no longer the player's
        // unfinished game. Only a file of the kept folder is the program's to remove.
        if (request_.Replaces && *request_.Replaces != *path_ && InFolder(*request_.Replaces, *request_.Folder))
            sys::Remove(*request_.Replaces);
    }
    path_.reset();
    return code;
}

}  // namespace run
