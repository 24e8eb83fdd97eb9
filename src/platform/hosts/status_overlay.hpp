// SPDX-License-Identifier: MIT
#pragma once
// What the window says about itself (a pause, where a playback stands, a screenshot just saved), in its
// title and, where no title bar can be seen (fullscreen, or always with --osd), in a small box drawn over
// the picture's top right corner in the project's 8x8 letters. The box goes into the window's own pixels
// only, never into the game's screen. Pure text, arithmetic and pixels, so that the window host stays thin.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/painter/pixel_rect.hpp"

namespace platform {

// The window's state that its status tells, in order of precedence.
struct WindowStatus {
    std::string Saved;     // the file name of a screenshot just saved, or empty
    std::string Playback;  // where a playback stands ("prehravani 1:23 / 4:56, 2x"), or empty
    bool Paused = false;   // the live game's clock stands: the player away, or the Pause key
    bool Resuming = false; // an unfinished game is played unseen to where it stopped, to go on live
};

// The status as words: "ulozeno: FILE", "Pokracovani" (a resume's unseen run), the playback's position, or
// "Pauza"; empty when nothing is to say.
std::string StatusText(const WindowStatus& status);

// Where the overlay goes, in output pixels.
struct OverlayLayout {
    PixelRect Box;             // the box, letters and margin; empty when there is nothing to show
    int Unit = 1;              // output pixels a font pixel, across and down
    std::string_view Shown;    // the part of the text that fits in the picture
};

// The overlay of text over picture (output pixels): letters as large as the picture's whole scale (at
// least 1), in a box at the top right corner, below the score line and above the field.
OverlayLayout PlaceOverlay(const PixelRect& picture, std::string_view text);

// Paints layout into 32-bit pixels (rows pitch bytes apart, width x height of them): the box in background,
// the letters in ink; what lies outside the pixels is left out.
void PaintOverlay(const OverlayLayout& layout, std::uint32_t ink, std::uint32_t background, std::uint8_t* pixels,
                  int pitch, int width, int height);

}  // namespace platform
