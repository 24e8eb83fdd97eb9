// SPDX-License-Identifier: MIT
#pragma once
// What a present shows that the one before it did not. The framebuffer's dirty box says where drawing
// happened, not whether it changed anything: the change finder narrows it, against one copy of the screen as
// last presented, to the pixels that really differ, as one box and as tiles. Pure work on memory.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/painter/pixel_rect.hpp"

namespace platform {

// Changes are found in tiles of this many framebuffer pixels.
inline constexpr int TileWidth = 32;
inline constexpr int TileHeight = 8;

// What one present shows that the one before it did not. Differs and Tiles are found only for whoever
// needs them (platform/present_watch.hpp); for the others they are empty.
struct ScreenChange {
    // Where anything was drawn since the last present: the framebuffer's dirty box, never empty.
    DirtyRect Drawn;
    // The smallest box that holds every pixel that differs from the last present; empty when none does.
    DirtyRect Differs;
    // The tiles that hold those pixels, cut to Drawn, as rectangles in framebuffer pixels (runs of tiles
    // along a row of tiles merged).
    std::span<const PixelRect> Tiles;
};

// The screen as last presented, and where the framebuffer now differs from it.
class ChangeFinder {
public:
    // Starts from a screen of w x h pixels all of colour 0, as a freshly made framebuffer is.
    void Reset(int w, int h);
    // Forgets what was presented: the next Find reports the whole screen, whatever it holds.
    void Forget();
    // The tiles within dirty whose pixels differ from those last presented, as rectangles in framebuffer
    // pixels; the framebuffer is then taken as presented. A screen of another size starts as Reset does.
    const std::vector<PixelRect>& Find(const Framebuffer& screen, const DirtyRect& dirty);
    // The smallest box of the pixels the last Find saw differ; empty when none did.
    const DirtyRect& Differing() const { return differing_; }

private:
    int width_ = 0;
    int height_ = 0;
    bool known_ = true;  // false after Forget, until the next Find
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> changed_;  // one flag a tile
    std::vector<PixelRect> rects_;
    DirtyRect differing_;
};

}  // namespace platform
