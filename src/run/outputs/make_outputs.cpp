// SPDX-License-Identifier: MIT
#include "run/outputs/make_outputs.hpp"

#include <memory>
#include <string>
#include <utility>

#include "run/files/plain_text.hpp"
#include "run/images/gif_encoder.hpp"
#include "run/outputs/clip_output.hpp"
#include "run/outputs/kept_game_output.hpp"
#include "run/outputs/recording_output.hpp"
#include "run/outputs/screenshot_output.hpp"
#include "run/outputs/shots_output.hpp"
#include "run/outputs/standing_output.hpp"
#include "run/outputs/trace_output.hpp"
#include "run/scores/kept_folder.hpp"
#include "system/user_folders.hpp"

namespace run {

namespace {

// The clip option names at path, by the encoder make makes; refused with make's reason in a build without
// the format (built false), which then leaves the clip's code out.
void AddClip(RunOutputs& outputs, const char* option, const std::string& path, const ClipRequest& request,
             bool built, std::unique_ptr<ClipEncoder> (*make)(std::string& why)) {
    std::string why;
    std::unique_ptr<ClipEncoder> encoder = make(why);
    if (built && encoder)
        outputs.Add(std::make_unique<ClipOutput>(option, path, request, std::move(encoder)));
    else
        outputs.Add(std::make_unique<RefusedClip>(option, path, std::string(option) + ": " + why));
}

// Whether this build writes --screenshot and --shot: the page's script asks for neither (the player's
// screenshots are its host's), so the page refuses both before the game starts, as it does --verify, and
// their code stays out of its download.
#ifndef VRTULNIK_SCREEN_SHOTS
#define VRTULNIK_SCREEN_SHOTS 1
#endif
constexpr bool ScreenShotsBuilt = VRTULNIK_SCREEN_SHOTS != 0;

// The screen written to path for option, refused where the build writes none.
std::unique_ptr<Output> RefusedShot(const char* option, const std::string& path) {
    return std::make_unique<RefusedClip>(option, path,
                                         Printable(path, PathLimit) + ": the page writes no " + option +
                                             " (the desktop's vrtulnik does)");
}

// Whether this build keeps the games played: the page keeps its own, in the browser's storage.
#ifndef VRTULNIK_KEEPS_GAMES
#define VRTULNIK_KEEPS_GAMES 1
#endif

#if VRTULNIK_KEEPS_GAMES
bool KeepsGame(const Options& options) {
    // A game the player plays in the window; a run that --frames ends is a test's, not a game.
    return !options.Headless && !options.NoKeep && !options.Frames;
}

KeepRequest KeepRequestFor(const Options& options) {
    KeepRequest request;
    request.Folder = KeptGamesFolder(sys::ProcessEnvironment);
    // A playback (a resume is one too) is kept from the moment it goes live.
    request.FromGoingLive = options.ScriptPath.has_value();
    if (options.ResumeFromPath) {
        request.Replaces = options.ResumeFromPath;
    } else if (options.ScriptPath) {
        // The name alone: the folder is where this player keeps it, nothing the game's note need say.
        std::string name = options.ScriptPath->substr(sys::FolderOf(*options.ScriptPath).size());
        if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(0, 1);
        request.PlayedFile = std::move(name);
    }
    return request;
}
#endif

}  // namespace

// Listed in the order their names are checked; each one's turn then says when it opens, sees the game and
// finishes.
RunOutputs MakeOutputs(const Options& options, platform::Adapter adapter, const platform::EventList& script,
                       std::function<void(std::string_view)> showTrace) {
    RunOutputs outputs;
    if (options.ScriptPath) outputs.AddInput({"--script", *options.ScriptPath, *options.ScriptPath, FileUse::Input});
    if (options.TracePath || options.VerifyPath) {
        auto trace = std::make_unique<TraceOutput>(adapter, options.TracePath, options.VerifyPath, script);
        trace->SetWatcher(std::move(showTrace));
        outputs.Add(std::move(trace));
    }
    if (options.RecordPath) outputs.Add(std::make_unique<RecordingOutput>(*options.RecordPath));
#if VRTULNIK_KEEPS_GAMES
    if (KeepsGame(options)) {
        KeepRequest keep = KeepRequestFor(options);
        // The place of the game kept is said after its report, among the games kept with it.
        if (keep.Folder) {
            StandingRequest standing = StandingRequestFor(*keep.Folder);
            standing.FromGoingLive = keep.FromGoingLive;
            outputs.Add(std::make_unique<StandingOutput>(std::move(standing)));
        }
        outputs.Add(std::make_unique<KeptGameOutput>(std::move(keep)));
    }
#endif
    if (options.ScreenshotPath)
        outputs.Add(ScreenShotsBuilt ? std::make_unique<ScreenshotOutput>(*options.ScreenshotPath)
                                     : RefusedShot("--screenshot", *options.ScreenshotPath));
    if (!options.Shots.empty()) {
        if (ScreenShotsBuilt)
            outputs.Add(std::make_unique<ShotsOutput>(options.Shots));
        else
            for (const auto& shot : options.Shots) outputs.Add(RefusedShot("--shot", shot.second));
    }
    if (options.GifPath) {
        ClipRequest request;
        request.Scale = options.GifScale;
        request.Limits.FinalHoldMs = options.GifHoldHundredths.value_or(DefaultGifHoldHundredths) * 10;
        request.Limits.MaxBytes = options.GifMaxBytes.value_or(DefaultGifMaxBytes);
        // A script's last event is as far as its game goes for the progress to count from; a run cut by
        // --frames ends where no event says, so its progress shows the game time so far, as a live game's.
        if (options.ScriptPath && !script.empty() && !options.Frames) request.Length = script.back().Time;
        AddClip(outputs, "--gif", *options.GifPath, request, GifEncoderBuilt, MakeGifEncoder);
    }
    return outputs;
}

}  // namespace run
