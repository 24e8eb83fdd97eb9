// SPDX-License-Identifier: MIT
#include "run/outputs/make_outputs.hpp"

#include <memory>
#include <string>
#include <utility>

#include "run/images/gif_encoder.hpp"
#include "run/outputs/clip_output.hpp"
#include "run/outputs/recording_output.hpp"
#include "run/outputs/screenshot_output.hpp"
#include "run/outputs/shots_output.hpp"
#include "run/outputs/trace_output.hpp"

namespace run {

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
    if (options.ScreenshotPath) outputs.Add(std::make_unique<ScreenshotOutput>(*options.ScreenshotPath));
    if (!options.Shots.empty()) outputs.Add(std::make_unique<ShotsOutput>(options.Shots));
    if (options.GifPath) {
        // A build without the format never makes the clip itself (and its code is left out of it).
        std::string why;
        std::unique_ptr<ClipEncoder> encoder = MakeGifEncoder(why);
        if (GifEncoderBuilt && encoder)
            outputs.Add(std::make_unique<ClipOutput>("--gif", *options.GifPath, options.GifScale, std::move(encoder)));
        else
            outputs.Add(std::make_unique<RefusedClip>("--gif", *options.GifPath, "--gif: " + why));
    }
    return outputs;
}

}  // namespace run
