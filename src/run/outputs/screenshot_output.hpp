// SPDX-License-Identifier: MIT
#pragma once
// The screenshot of a run (--screenshot): the screen as last seen, after the report's wait.

#include <string>
#include <vector>

#include "run/outputs/output.hpp"

namespace run {

// Writes the screen as PNG after the report's wait; a file that cannot be written then is reported, and the
// run goes on. Its place is tried with the other names, and nothing is opened before it is written.
class ScreenshotOutput final : public Output {
public:
    // A screenshot to path.
    explicit ScreenshotOutput(std::string path) : path_(std::move(path)) {}

    // --screenshot.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // Writes the screen.
    void OnReportDone(const game::Hra& hra) override;

private:
    std::string path_;
};

// Writes the screen to path as PNG; a failure is reported on stderr, and the run goes on.
void WriteScreenshot(const std::string& path);

}  // namespace run
