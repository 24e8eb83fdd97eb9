// SPDX-License-Identifier: MIT
#pragma once
// The input script: timed mouse, key and quit events, read from a file and written by a recording.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter.hpp"
#include "platform/event_list.hpp"
#include "platform/input_event.hpp"

namespace run {

// A parsed script: the optional header and the events in file order, times never decreasing.
struct Script {
    std::optional<std::uint64_t> Seed;
    std::optional<platform::Adapter> ScriptAdapter;
    platform::EventList Events;
    bool Recording = false;  // its first line is the one --record starts with
    bool Cut = false;        // a recording without its last line, as one read with CutRecording::Replay can be
};

// Ok with the script, or the one-line reason "FILE:LINE: fault" (or "FILE: fault" for the file itself).
struct ScriptResult {
    bool Ok = false;
    Script Value;
    std::string Error;
};

// What to do with a recording that lacks its last line, as a run that died on the way leaves it.
enum class CutRecording {
    Refuse,  // an error: it is not the whole game
    Replay,  // its events up to the cut; a last line without its line end is dropped, as it may be torn
};

// Sees every line that holds nothing but a comment, its '#' included, as the reader reaches it.
using CommentReader = std::function<void(std::string_view)>;

// Parses script text; fileName only names the source in error messages.
ScriptResult ParseScript(std::string_view text, std::string_view fileName, CutRecording cut = CutRecording::Refuse,
                         const CommentReader& comments = {});
// Reads and parses the script file at path; a missing, unreadable or directory path is an error.
ScriptResult LoadScript(const std::string& path, CutRecording cut = CutRecording::Refuse,
                        const CommentReader& comments = {});

// The canonical script line for one event, without a newline; ParseScript reads it back unchanged.
std::string FormatEvent(const platform::InputEvent& event);
// The header a recording starts with: a comment, then the seed and adapter lines, each ending in a newline.
std::string FormatScriptHeader(std::uint64_t seed, platform::Adapter adapter);
// The line a recording ends with; a file that starts as a recording but lacks it was cut short.
std::string FormatScriptTrailer();

}  // namespace run
