// SPDX-License-Identifier: MIT
#include "run/outputs/screenshot_output.hpp"

#include <cstdio>

#include "platform/graph.hpp"
#include "run/images/png.hpp"

namespace run {

// Writes whatever the screen holds at the moment of the call, for the screenshot after the report
// and for ShotsOutput's frames alike; it returns nothing, so callers cannot tell that a write
// failed.
void WriteScreenshot(const std::string& path) {
    std::string error;
    if (!WritePng(path, platform::Screen(), error)) std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
}

void ScreenshotOutput::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    outputs.push_back({"--screenshot", path_, path_, FileUse::Output});
}

void ScreenshotOutput::OnReportDone(const game::Hra&) {
    WriteScreenshot(path_);
}

}  // namespace run
