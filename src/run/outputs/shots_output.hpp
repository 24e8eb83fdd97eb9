// SPDX-License-Identifier: MIT
#pragma once
// The shots of a run (--shot N:FILE): the screen after chosen frames.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run/outputs/output.hpp"

namespace run {

// Writes the screen as PNG right after each chosen frame; a frame may have several. Their places are tried
// with the other names, and nothing is opened before each is written.
class ShotsOutput final : public Output {
public:
    // The shots as (frame, path), in command-line order.
    explicit ShotsOutput(const std::vector<std::pair<std::uint64_t, std::string>>& shots);

    // --shot, each as N:FILE.
    void NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const override;
    // Writes the frame's shots.
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    // Names each shot the game ended before, which would otherwise go missing without a word; code as it was.
    int Finish(int code) override;

private:
    std::vector<std::pair<std::uint64_t, std::string>> given_;
    std::multimap<std::uint64_t, std::string> shots_;
};

}  // namespace run
