// SPDX-License-Identifier: MIT
#pragma once
// A clip of the run in one format (--gif): the presents as an animation in game time.

#include <memory>
#include <string>
#include <vector>

#include "run/images/clip.hpp"
#include "run/images/clip_encoder.hpp"
#include "run/outputs/output.hpp"

namespace run {

// A clip written by encoder, which a build without the format has not (then the clip is refused).
class ClipOutput final : public Output {
public:
    // The clip that option names at path, each screen pixel a ClipPixelSize block at scale; encoder is null,
    // with why, in a build without the format.
    ClipOutput(std::string option, std::string path, int scale, std::unique_ptr<ClipEncoder> encoder, std::string why);

    // option's file.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // First: a build without the format refuses the clip before any other output is begun.
    Turn TakesTurn() const override { return Turn::First; }
    // Starts the file; false with "OPTION: why" when the build has no encoder, or "PATH: why".
    bool Open(std::string& error) override;
    // The presents are the clip's images.
    platform::PresentWatcher* Presents() override { return clip_.get(); }
    // A clip cannot take back what it has written.
    bool LetsTimeGoBack() const override { return false; }
    // Holds the last screen until the game time at the end, the report's wait included; a failure is
    // reported, and code is returned as it was.
    int Finish(int code) override;

private:
    std::string option_;
    std::string path_;
    int scale_;
    std::string why_;
    std::unique_ptr<Clip> clip_;  // none in a build without the format
};

}  // namespace run
