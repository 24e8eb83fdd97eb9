// SPDX-License-Identifier: MIT
#pragma once
// The games of the kept folder that can be resumed: those a quit ended (the window closed, a signal) or a
// crash cut (NAME.part), not Esc or the loss of the last helicopter.

#include <optional>
#include <string>
#include <string_view>

namespace run {

// Whether the recording whose whole text is text is of an unfinished game: cut (without its last line), or
// ended by a quit event (KeptGame::Unfinished). A text that is no readable recording is not.
bool IsUnfinishedRecording(std::string_view text);

// The path of the last unfinished game in folder, by the start time its name gives (the newest first), or
// nothing when the folder holds none (or cannot be read). A file that cannot be read is passed over.
std::optional<std::string> LastUnfinishedGame(const std::string& folder);

}  // namespace run
