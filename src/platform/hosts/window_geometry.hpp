// SPDX-License-Identifier: MIT
#pragma once
// Where the framebuffer appears in a desktop window, and how the window's pointer maps back onto it.
// Pure arithmetic, so that the window host stays thin and the mapping can be checked pixel by pixel.

#include <cstdint>

#include "platform/painter/pixel_rect.hpp"

namespace platform {

// The shape of the picture every screen is shown at: 4:3, as the monitors of the day showed 350 rows too.
constexpr int DisplayWidth = 640;
constexpr int DisplayHeight = 480;

// A point in whole units (window points, output pixels or framebuffer pixels, as the caller says).
struct PixelPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A window as the host sees it: its size in points (pointer coordinates) and in output pixels
// (more of them than points on a HiDPI screen), and the framebuffer shown in it.
struct WindowShape {
    int WindowW = DisplayWidth;
    int WindowH = DisplayHeight;
    int OutputW = DisplayWidth;
    int OutputH = DisplayHeight;
    int ScreenW = 640;
    int ScreenH = 480;
};

// The picture in output pixels: the largest whole multiple of 640x480 that fits, else the largest 4:3
// rectangle; centred, with black bars around it. Empty for an empty output.
PixelRect PictureRect(int outputW, int outputH);

// The framebuffer pixel under the window point (x, y), clamped to the screen (a point on a bar gives the edge).
PixelPoint WindowToScreen(const WindowShape& shape, int x, int y);

// The window point over the middle of framebuffer pixel (x, y), clamped to the screen; where the picture is at
// least the framebuffer's size in points, WindowToScreen gives (x, y) back.
PixelPoint ScreenToWindow(const WindowShape& shape, int x, int y);

// The integer window scale that fits a usable desktop area with room for the window's frame; at least 1.
int FittingScale(int usableW, int usableH);

// The scale asked for, lowered to the largest whose picture fits the usable desktop area; at least 1.
int ScaleThatFits(int asked, int usableW, int usableH);

// Where a window's w x h points go in the usable desktop area: centred, but never so high that its title
// bar (frameTop high) leaves the area, nor left of it when it is wider.
PixelPoint WindowPosition(const PixelRect& usable, int w, int h, int frameTop);

// True when a window's points (window) and its title bar (frameTop high above them) all lie in the usable area.
bool WhollyIn(const PixelRect& usable, const PixelRect& window, int frameTop);

// Turns relative pointer motion in window points into whole framebuffer pixels at the picture's own scale
// times a speed in percent, keeping the remainders, so that slow motion adds up instead of being lost.
class MotionScaler {
public:
    // A scaler at speedPercent percent of the picture's own scale (100: the pointer keeps pace with the mouse).
    explicit MotionScaler(int speedPercent = 100);
    // The framebuffer pixels that motion (dx, dy) amounts to, with what earlier calls left over.
    PixelPoint Add(const WindowShape& shape, int dx, int dy);
    // Forgets the remainders (the pointer was put somewhere else).
    void Reset();

private:
    std::int64_t speed_ = 100;
    std::int64_t restX_ = 0;
    std::int64_t restY_ = 0;
    std::int64_t unitX_ = 0;  // the denominators the remainders count in; a new shape starts afresh
    std::int64_t unitY_ = 0;
};

}  // namespace platform
