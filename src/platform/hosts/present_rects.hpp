// SPDX-License-Identifier: MIT
#pragma once
// What a window present has to do and no more: the parts of the framebuffer that really changed since
// the last present, found tile by tile, and those parts alone converted to 32-bit colour and scaled
// into the window's own pixels. Pure work on memory, so that the window host stays thin.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/hosts/window_geometry.hpp"

namespace platform {

// Changes are found and sent in tiles of this many framebuffer pixels.
inline constexpr int TileWidth = 32;
inline constexpr int TileHeight = 8;

// The framebuffer as last shown, and the rectangles of tiles where the framebuffer now differs.
class ChangeFinder {
public:
    // Starts from a screen of w x h pixels all of colour 0, as a freshly cleared window shows it.
    void Reset(int w, int h);
    // The tiles within dirty whose pixels differ from those last shown, as rectangles in framebuffer
    // pixels (runs of tiles along a row merged); what is shown is then taken to be the framebuffer.
    const std::vector<PixelRect>& Find(const Framebuffer& screen, const DirtyRect& dirty);
    // Every pixel taken as shown (after a full redraw).
    void TakeAll(const Framebuffer& screen);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> changed_;  // one flag a tile
    std::vector<PixelRect> rects_;
};

// Where each framebuffer pixel lands in a picture: nearest-neighbour scaling by whole or broken factors.
class PictureScaler {
public:
    // For a screen of screenW x screenH pixels shown in picture (output pixels).
    void Set(int screenW, int screenH, const PixelRect& picture);
    const PixelRect& Picture() const { return picture_; }
    // The output rectangle that framebuffer rectangle r covers.
    PixelRect OutputOf(const PixelRect& r) const;
    // Converts framebuffer rectangle r through palette and writes it, scaled, into 32-bit pixels whose
    // rows are pitch bytes apart.
    void Paint(const Framebuffer& screen, const PixelRect& r, const std::array<std::uint32_t, 16>& palette,
               std::uint8_t* pixels, int pitch) const;

private:
    PixelRect picture_;
    std::vector<int> columnStart_;  // first output column of each framebuffer column, and one past the last
    std::vector<int> rowStart_;
};

}  // namespace platform
