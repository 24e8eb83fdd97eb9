// SPDX-License-Identifier: MIT
#pragma once
// What a window present has to do and no more: the parts of the framebuffer that really changed since
// the last present (found once for every user by the services, platform/painter/screen_changes.hpp), and
// those parts alone converted to 32-bit colour and scaled into the window's own pixels. Pure work on memory,
// so that the window host stays thin.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/hosts/window_geometry.hpp"

namespace platform {

// Where each framebuffer pixel lands in a picture: nearest-neighbour scaling by whole or broken factors.
class PictureScaler {
public:
    // For a screen of screenW x screenH pixels shown in picture (output pixels).
    void Set(int screenW, int screenH, const PixelRect& picture);
    const PixelRect& Picture() const { return picture_; }
    // The output rectangle that framebuffer rectangle r covers.
    PixelRect OutputOf(const PixelRect& r) const;
    // The smallest framebuffer rectangle whose output covers output rectangle out, cut to the picture.
    PixelRect ScreenRectOf(const PixelRect& out) const;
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
