// SPDX-License-Identifier: MIT
#include "run/scores/unfinished.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/input_event.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/kept_name.hpp"
#include "system/files.hpp"
#include "system/user_folders.hpp"

namespace run {

namespace {
// A kept game is a few hundred kilobytes for an hour; anything far larger is no kept game.
constexpr std::size_t MostKeptBytes = 64u << 20;
}  // namespace

bool IsUnfinishedRecording(std::string_view text) {
    const KeptGame game = ReadKeptGame(text, "");
    return game.Readable && game.Unfinished();
}

std::optional<std::string> LastUnfinishedGame(const std::string& folder) {
    std::vector<std::string> there;
    if (sys::FolderNames(folder, there) != 0) return std::nullopt;
    std::vector<std::pair<KeptNameOrder, std::string>> names;
    for (std::string& name : there)
        if (const std::optional<KeptNameOrder> order = KeptNameOf(name)) names.emplace_back(*order, std::move(name));
    // The newest first: the one the player left last.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    for (const auto& [order, name] : names) {
        const std::string path = sys::JoinPath(folder, name);
        std::string text;
        int code = 0;
        if (sys::ReadSmallFile(path, MostKeptBytes, text, code) != sys::ReadOutcome::Read) continue;
        if (IsUnfinishedRecording(text)) return path;
    }
    return std::nullopt;
}

}  // namespace run
