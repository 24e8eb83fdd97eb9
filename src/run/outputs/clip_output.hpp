// SPDX-License-Identifier: MIT
#pragma once
// A clip of the run in one format (--gif): the presents as an animation in game time; or its refusal, in a
// build without the format.

#include <memory>
#include <string>
#include <vector>

#include "run/images/clip.hpp"
#include "run/images/clip_encoder.hpp"
#include "run/outputs/clip_progress.hpp"
#include "run/outputs/output.hpp"

namespace run {

// What the command line says of a clip besides its file.
struct ClipRequest {
    int Scale = 1;             // each screen pixel a ClipPixelSize block at this scale
    ClipLimits Limits;         // its final hold and its largest size
    std::uint64_t Length = 0;  // a playback's whole game time, for its progress; 0 for a live game
};

// A clip written by encoder, its progress shown on a terminal.
class ClipOutput final : public Output, private platform::PresentWatcher {
public:
    // The clip that option names at path ("-" for the standard output), as request says.
    ClipOutput(std::string option, std::string path, const ClipRequest& request, std::unique_ptr<ClipEncoder> encoder);

    // option's file.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // First, as every clip: a build without a format refuses its clip before any other output is begun.
    Turn TakesTurn() const override { return Turn::First; }
    // Starts the file; false with "PATH: why".
    bool Open(std::string& error) override;
    // The presents are the clip's images.
    platform::PresentWatcher* Presents() override { return this; }
    // A clip cannot take back what it has written.
    bool LetsTimeGoBack() const override { return false; }
    // Holds the last screen until the game time at the end, the report's wait included; a failure is
    // reported, and code is returned as it was.
    int Finish(int code) override;

private:
    // Hands the present to the clip, then says how far it has come, and once that the clip has been cut.
    void OnPresent(const platform::Framebuffer& screen, const platform::ScreenChange& change,
                   std::uint64_t time) override;

    std::string option_;
    std::string given_;  // the name as the command line gave it
    std::string path_;   // the file written
    ClipRequest request_;
    Clip clip_;
    ClipProgress progress_;
    bool lost_ = false;  // a write failed and the loss was told
    bool cutSaid_ = false;
};

// A clip in a format this build has no encoder for: named with the others, refused when the outputs open.
class RefusedClip final : public Output {
public:
    // The clip that option names at path, and the line to refuse it with.
    RefusedClip(std::string option, std::string path, std::string refusal);

    // option's file.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // First, as every clip.
    Turn TakesTurn() const override { return Turn::First; }
    // Always false, with the refusal.
    bool Open(std::string& error) override;

private:
    std::string option_;
    std::string path_;
    std::string refusal_;
};

}  // namespace run
