// SPDX-License-Identifier: MIT
#pragma once
// A clip of the run in one format (--gif): the presents as an animation in game time; or its refusal, in a
// build without the format.

#include <memory>
#include <string>
#include <vector>

#include "run/images/clip.hpp"
#include "run/images/clip_encoder.hpp"
#include "run/outputs/output.hpp"

namespace run {

// A clip written by encoder.
class ClipOutput final : public Output {
public:
    // The clip that option names at path, each screen pixel a ClipPixelSize block at scale.
    ClipOutput(std::string option, std::string path, int scale, std::unique_ptr<ClipEncoder> encoder);

    // option's file.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // First, as every clip: a build without a format refuses its clip before any other output is begun.
    Turn TakesTurn() const override { return Turn::First; }
    // Starts the file; false with "PATH: why".
    bool Open(std::string& error) override;
    // The presents are the clip's images.
    platform::PresentWatcher* Presents() override { return &clip_; }
    // A clip cannot take back what it has written.
    bool LetsTimeGoBack() const override { return false; }
    // Holds the last screen until the game time at the end, the report's wait included; a failure is
    // reported, and code is returned as it was.
    int Finish(int code) override;

private:
    std::string option_;
    std::string path_;
    int scale_;
    Clip clip_;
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
