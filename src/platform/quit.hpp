// SPDX-License-Identifier: MIT
#pragma once
// Quit requests from outside the game: a signal, the end of --frames, or the host's own.

#include <cstdint>
#include <optional>

namespace platform {

// True once a quit is asked; tested by the frame loop after its own two tests, and by the waits.
bool QuitRequested();
// Ask for a quit right after this frame number.
void SetFrameLimit(std::optional<std::uint64_t> frames);
// The frame loop reports each finished frame.
void NoteFrameEnded(std::uint64_t frame);
// The number of the last frame reported; 0 before the first.
std::uint64_t FramesRun();
// The signal that asked for the quit (once sys::InstallSignalHandlers is in place), or 0.
int QuitSignal();
// The game time at which a quit was first seen, if one was.
std::optional<std::uint64_t> QuitTakenAt();
// The machine itself asks for a quit (a replay that went its own way).
void RequestQuit();
// Forgets every quit request, the frame limit and the frames run.
void ResetQuit();
// Forgets what one game's run asked for (its quits, the frame limit, the frames run) but a signal's quit,
// which still ends whatever runs next: for games run one after another in one process.
void ResetGameQuits();
// The frames run set back to frame, without a report to the host: a snapshot of that frame's end is
// being restored, and the host already knows where it stands.
void RestoreFramesRun(std::uint64_t frame);

}  // namespace platform
