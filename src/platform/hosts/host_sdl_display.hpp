// SPDX-License-Identifier: MIT
#pragma once
// What the window needs of its platform below SDL: noticing the display going away (on X11, through Xlib's
// handlers), or the session ending (on Windows). One file per platform holds it (host_sdl_display_x11.cpp,
// host_sdl_display_windows.cpp), the only file of the window that includes the platform's headers.

struct SDL_Window;

namespace platform {

// Before SDL's video starts: the handler that SDL will find, keep and put back as it closes its connections,
// so that an error they still owe the window when they close is judged as the watch judges it.
void PrepareDisplay();
// Begins to watch the display SDL's video has opened; nothing where the platform cannot be watched.
void WatchDisplay();
// The window whose disappearance (another client destroying it) counts as the display lost.
void WatchWindow(SDL_Window* window);
// True once nothing more may be asked of the display, not even to close.
bool DisplayLost();
// Tells the player, once, that the display was lost.
void TellDisplayLost();
// While the window gives the display back, losing it costs the run nothing and is not told.
void SetDisplayClosing(bool closing);
// Before SDL's video quits: every error the display still owes the window is handled by the watch, not by
// whatever handler SDL puts back as it closes the display.
void SettleDisplay();
// After SDL has quit: the platform's handlers as they were, and nothing watched.
void StopWatchingDisplay();

}  // namespace platform
