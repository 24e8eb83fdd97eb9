// SPDX-License-Identifier: MIT
#include "run/outputs/shots_output.hpp"

#include <cstdio>

#include "platform/quit.hpp"
#include "run/files/plain_text.hpp"
#include "run/outputs/screenshot_output.hpp"
#include "texts/catalogue.hpp"

namespace run {

// Keeps the shots twice: given_ in command-line order for naming the files, and shots_ sorted by
// frame for lookup. OnFrame writes the shots of the frame it is told of, and Finish reports those
// that lie beyond the last frame run.
ShotsOutput::ShotsOutput(const std::vector<std::pair<std::uint64_t, std::string>>& shots) : given_(shots) {
    for (const auto& [frame, path] : shots) shots_.emplace(frame, path);
}

void ShotsOutput::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    for (const auto& [frame, path] : given_)
        outputs.push_back({"--shot", std::to_string(frame) + ":" + path, path, FileUse::Output});
}

void ShotsOutput::OnFrame(const game::Hra&, std::uint64_t frame) {
    const auto [first, last] = shots_.equal_range(frame);
    for (auto it = first; it != last; ++it) WriteScreenshot(it->second);
}

int ShotsOutput::Finish(int code) {
    const std::uint64_t last = platform::FramesRun();
    // upper_bound skips the last frame itself, which counts as reached: with shots at 10, 20 and
    // 30 and a game ended at 20, only the one at 30 is reported.
    for (auto it = shots_.upper_bound(last); it != shots_.end(); ++it)
        std::fprintf(stderr, "%s\n",
                     texts::Format(texts::Tr("vrtulnik: %s: the game ended at frame %s, before frame %s"),
                                   {Printable(it->second, PathLimit), std::to_string(last), std::to_string(it->first)})
                         .c_str());
    return code;
}

}  // namespace run
